#include "run/Gathering.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "run/MusicFiles.h"
#include "run/Names.h"
#include "run/FileKey.h"
#include "system/FolderHandle.h"
#include "system/Leftovers.h"
#include "system/Locale.h"
#include "system/Paths.h"
#include "system/SourceWalk.h"
#include "threads/Cores.h"
#include "threads/Pause.h"

namespace {

// Threads measuring the selection: one per core the process may use, at
// most four.
std::size_t ProbeThreads()
{
    return std::clamp<std::size_t>(UsableCores(), 1, 4);
}

// Measures every path, on one thread per core: a large selection spends most
// of its gathering in the kernel's look-ups, which run side by side. The
// pool's collation keys are made here too, beside the look-ups, instead of
// one after the other when the first candidate is drawn. folders: where the
// walk found each path, or none for the selected entries. This thread does
// alongside first (the files of the batch before, the walk's next batch),
// and then joins the helpers.
void ProbeAll(TSliceCrew& crew, const std::vector<std::string>& paths, const std::vector<const TWalkedFolder*>& folders,
              std::vector<TProbe>& probes, bool makeKeys, const std::function<void()>& alongside = {})
{
    probes.assign(paths.size(), TProbe{});
    // In pieces, each taken by whichever thread is free: what this thread
    // does alongside takes as long as it takes.
    constexpr std::size_t kPiece = 32;
    std::atomic<std::size_t> next{0};
    const auto probePieces = [&] {
        for (std::size_t begin; (begin = next.fetch_add(kPiece, std::memory_order_relaxed)) < paths.size();) {
            for (std::size_t i = begin; i < std::min(paths.size(), begin + kPiece); ++i) {
                TProbe& probe = probes[i];
                probe.Folder = folders.empty() ? nullptr : folders[i];
                probe.Size = MeasureFile(probe.Folder, paths[i], probe.Id, probe.LinkTarget);
                if (makeKeys && probe.Size > 0)
                    probe.SortKey = CollationKey(paths[i]);
            }
        }
    };
    // A thread for every two pieces: with less to do it costs more than it
    // saves, and a walk's batch holds only a few hundred files. An error on
    // a helper (no memory for a key) ends the run as it would on this
    // thread, not the program.
    constexpr std::size_t kFilesPerThread = 2 * kPiece;
    std::size_t threads = std::clamp<std::size_t>(paths.size() / kFilesPerThread, 1, ProbeThreads());
    if (alongside)
        threads = std::max<std::size_t>(threads, 2);
    crew.Run(threads, [&](std::size_t t) {
        if (t == 0 && alongside)
            alongside();
        probePieces();
    });
}

}  // namespace

TJobText DeselectionText(const TGathered& gathered)
{
    TJobText text = TJobText::Words("%1 File(s) wieder deselektiert.", {TJobText::Number(gathered.Deselected)});
    for (const TDeselection& file : gathered.FirstDeselected)
        text += TJobText::Verbatim("\n" + file.Name + ": ") + file.Reason;
    // More were deselected than named: the unreadable folders and the
    // selected disk folders count too.
    const std::size_t named = gathered.FirstDeselected.size() + (gathered.FirstUnreadable.empty() ? 0 : 1)
        + (gathered.FirstDiskFolder.empty() ? 0 : 1);
    if (std::size_t(gathered.Deselected) > named)
        text += TJobText::Verbatim("\n…");
    if (!gathered.FirstUnreadable.empty())
        text += TJobText::Verbatim("\n")
            + TJobText::Words("Ordner nicht lesbar: %1", {TJobText::Verbatim(gathered.FirstUnreadable)});
    if (!gathered.FirstDiskFolder.empty())
        text += TJobText::Verbatim("\n")
            + TJobText::Words("Ordner ist einer der Diskordner dieses Laufs: %1",
                              {TJobText::Verbatim(gathered.FirstDiskFolder)});
    return text;
}

TGathering::TGathering(const TJobSettings& settings, const TDestination& destination, const TJobSources& sources,
                       TJobHost& host, TRunMeter& meter, const std::atomic<bool>& stop, const std::atomic<bool>& pause)
    : m_settings(settings),
      m_destination(destination),
      m_sources(sources),
      m_host(host),
      m_meter(meter),
      m_stop(stop),
      m_pause(pause),
      m_emptyDisk(DiskBudget(settings, FreeSpaceAtMost(destination))),
      m_probers(ProbeThreads() - 1)
{
    const std::string diskFolder = DiskFolder(settings.DestinationPath, 1);
    m_copyFolder = diskFolder;
    // Where copies are staged, the staging folder takes its room first (on
    // exFAT a cluster): a file that fits only without it fits nowhere. Named
    // as long as such a folder's name can be.
    constexpr unsigned long kLargestProcessId = 4194304;
    if (destination.OneWriter)
        m_emptyDisk.OpenFolder(JoinPath(settings.DestinationPath, NextTempName(kLargestProcessId)),
                               settings.DestinationPath);
    m_emptyDisk.OpenFolder(diskFolder, settings.DestinationPath);
    if (settings.MakeAlbums) {
        m_copyFolder = AlbumFolder(diskFolder, 1);
        m_emptyDisk.OpenFolder(m_copyFolder, diskFolder);
    }
    m_makeKeys = !CollatesInByteOrder();
}

TGathering::~TGathering() = default;

TGathered TGathering::Run()
{
    m_host.ShowStatus(TJobText::Words("Hole Fileinfos"));
    m_host.ShowPhase(TRunPhase::Gathering);
    m_host.RepaintWindow();
    const std::int32_t sourceCount = m_sources.SourceCount();
    m_progressEnd = sourceCount;
    // In batches: the selected paths of a batch are measured together, then
    // taken or deselected in their order. A stop request is seen between two
    // batches.
    constexpr std::int32_t kBatch = 4096;
    std::vector<std::int32_t> indices;
    std::vector<std::string> paths;
    std::vector<TProbe> probes;
    for (std::int32_t first = 0; first < sourceCount && !StopRequested(); first += kBatch) {
        WaitWhilePaused(m_pause, m_stop);
        const std::int32_t end = std::min(sourceCount, first + kBatch);
        indices.clear();
        paths.clear();
        for (std::int32_t i = first; i < end; ++i) {
            if (m_sources.IsSourceSelected(i)) {
                indices.push_back(i);
                paths.push_back(m_sources.SourcePath(i));
            }
        }
        ProbeAll(m_probers, paths, {}, probes, m_makeKeys);
        std::size_t selected = 0;
        for (std::int32_t i = first; i < end && !StopRequested(); ++i) {
            if (selected < indices.size() && indices[selected] == i) {
                std::string& path = paths[selected];
                TProbe& probe = probes[selected];
                ++selected;
                if (probe.Size < 0 && IsFolder(path)) {
                    GatherFolder(i, path);
                } else if (probe.Size > 0 && !m_reached.Insert(probe.Id)) {
                    // Selected once more, or reached through a link in a
                    // folder before: copied once, and it stays selected.
                } else if (!TakeProbed(path, probe, i)) {
                    m_host.DeselectSource(i);
                    ++m_gathered.Deselected;
                }
            }
            Step();
        }
    }
    if (m_walk) {
        m_gathered.Deselected += m_walk->Unreadable();
        m_gathered.FirstUnreadable = m_walk->FirstUnreadable();
    }
    return std::move(m_gathered);
}

bool TGathering::TakeProbed(std::string& path, TProbe& probe, std::int32_t entry)
{
    if (TJobText reason = Unplaceable(path, probe.Size); !reason.Empty()) {
        if (m_gathered.FirstDeselected.size() < kNamedDeselections)
            m_gathered.FirstDeselected.push_back({FileNameOf(path), std::move(reason)});
        return false;
    }
    m_gathered.SourceFiles.push_back(probe.Id);
    const std::string_view resolvedFolder = probe.Folder ? std::string_view(probe.Folder->Resolved) : "";
    m_gathered.SourceKeys.push_back(TextHashOf(m_destination.FileKeys->OfFile(path, probe.LinkTarget, resolvedFolder)));
    m_gathered.PoolBytes += probe.Size;
    m_gathered.Pool.Append(TCandidate{std::move(path), probe.Size, entry}, std::move(probe.SortKey));
    return true;
}

TJobText TGathering::Unplaceable(const std::string& path, std::int64_t size) const
{
    if (size < 0)
        return TJobText::Words("nicht lesbar");
    if (size == 0)
        return TJobText::Words("leer");
    // Compared in 64 bits: a file of 4 GiB + 100 bytes is too large, not 100
    // bytes.
    if (size > m_destination.MaxFileBytes)
        return TJobText::Words("zu groß für das Dateisystem des Ziels");
    if (!m_emptyDisk.Fits(size, m_copyFolder, NumberPrefix(1) + FileNameOf(path)))
        return TJobText::Words("zu groß für das Medium");
    return {};
}

void TGathering::GatherFolder(std::int32_t entry, const std::string& folder)
{
    if (!m_walk) {
        m_walk = std::make_unique<TSourceWalk>([this](std::vector<std::string>& names) { m_sources.OrderNames(names); },
                                               [this] { return StopRequested(); },
                                               [this](const TSourceWalk::TProgress& counts) {
                                                   CountFound(counts);
                                                   Step();
                                               });
        // The disk folders of the destination are written into by this run:
        // a copy must never become a source of the same run.
        m_diskFolders = DiskFolderIds();
        for (const TFileId& id : m_diskFolders)
            m_walk->Skip(id);
    }
    if (TFileId id; FolderIdOf(folder, id) && m_diskFolders.contains(id)) {
        // Said, not dropped silently: the user chose it.
        if (m_gathered.FirstDiskFolder.empty())
            m_gathered.FirstDiskFolder = folder;
        m_host.DeselectSource(entry);
        ++m_gathered.Deselected;
        return;
    }

    // The files in batches, taken while the walk goes on: the paths of a
    // large tree are never held in a list of their own beside the pool.
    // While the helpers measure one batch, this thread takes the one
    // measured before, walks on for the next, and then joins them.
    std::int32_t notMusic = 0;
    std::int32_t taken = 0;
    const auto keep = [&](std::vector<std::string>& files) {
        // The walk tells of each subfolder; the files of a folder without
        // any come only here, and the end must take them in before they step.
        CountFound(m_walk->Counts());
        if (m_settings.MusicOnly)
            notMusic += LeaveOutNotMusic(files);
    };
    constexpr std::size_t kBatch = 4096;
    TWalkedBatch walked;
    TWalkedBatch measuring;
    TWalkedBatch measured;
    std::vector<TProbe> probes;
    std::vector<TProbe> measuredProbes;
    const auto take = [&] {
        for (std::size_t i = 0; i < measured.Paths.size(); ++i) {
            TProbe& probe = measuredProbes[i];
            if (probe.Size > 0 && !m_reached.Insert(probe.Id)) {
                // The same file once more, through a link or a second way in.
            } else if (TakeProbed(measured.Paths[i], probe, entry)) {
                ++taken;
            } else {
                ++m_gathered.Deselected;
            }
            Step();
        }
        measured.Clear();
    };
    if (m_walk->Begin(folder))
        m_walk->Next(walked, kBatch, keep);
    while (!walked.Paths.empty() && !StopRequested()) {
        WaitWhilePaused(m_pause, m_stop);
        std::swap(measuring, walked);
        ProbeAll(m_probers, measuring.Paths, measuring.Folders, probes, m_makeKeys, [&] {
            take();
            m_walk->Next(walked, kBatch, keep);
        });
        std::swap(measured, measuring);
        std::swap(measuredProbes, probes);
    }
    take();
    // A folder of which nothing could ever be placed is no longer selected;
    // files left out as no music could be, with the filter off. A stopped
    // run leaves the selection as it was.
    if (!StopRequested() && taken == 0 && notMusic == 0)
        m_host.DeselectSource(entry);
}

std::int32_t TGathering::LeaveOutNotMusic(std::vector<std::string>& files)
{
    const auto notMusic = std::stable_partition(
        files.begin(), files.end(), [](const std::string& path) { return IsMusicFileName(FileNameOf(path)); });
    const auto count = static_cast<std::int32_t>(files.end() - notMusic);
    files.erase(notMusic, files.end());
    m_gathered.NotMusic += count;
    // Each file found is one step of the bar, measured or not.
    m_progressPosition += count;
    m_meter.Gathered(m_progressPosition, m_progressEnd);
    return count;
}

void TGathering::CountFound(const TSourceWalk::TProgress& counts)
{
    const std::int32_t found = counts.FoldersFound + counts.FilesFound;
    m_progressEnd += found - m_walkFound;
    m_walkFound = found;
}

void TGathering::Step()
{
    ++m_progressPosition;
    m_meter.Gathered(m_progressPosition, m_progressEnd);
}

std::set<TFileId> TGathering::DiskFolderIds() const
{
    std::set<TFileId> ids;
    TFolderListing destination;
    std::string reason;
    if (!ListFolder(m_settings.DestinationPath, destination, reason))
        return ids;
    for (const std::string& name : destination.Folders) {
        if (name.size() < 7
            || (name.compare(0, 4, "Disk") != 0 && name.compare(0, 4, "DISK") != 0 && name.compare(0, 4, "disk") != 0))
            continue;
        if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        TFileId id;
        if (FolderIdOf(JoinPath(m_settings.DestinationPath, name), id))
            ids.insert(id);
    }
    return ids;
}
