#include "CopyJob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "FileOps.h"
#include "ModulVer.h"
#include "Paths.h"

namespace {

// "%3.3d": at least three digits with leading zeros, never cut.
std::string Number3(std::int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3.3d", static_cast<int>(n));
    return text;
}

std::string CopyName(std::int32_t fileNo, const std::string& fileName)
{
    return Number3(fileNo) + "_" + fileName;
}

std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

void TCopyJob::RunSteps(const TJobSettings& settings, TJobHost& host)
{
    m_settings = &settings;
    m_host = &host;
    m_summary = {};
    m_firstFailure.clear();
    m_sourceFiles.clear();

    host.EnableCopy(false);
    host.ShowStatus("Init");
    host.SetProgressPosition(0);
    if (DestinationUsable() && GatherCandidates())
        DistributeCandidates();

    m_pool.Clear();
    m_sourceFiles.clear();
    m_settings = nullptr;
    m_host = nullptr;
}

bool TCopyJob::DestinationUsable()
{
    // The folder tree hands over its computer node's display name, or the
    // empty text, when no real folder is chosen; the disk folders would then
    // land in whatever folder the process runs in.
    const std::string& dest = m_settings->DestinationPath;
    if (!dest.empty() && dest.front() == '/' && IsFolder(dest))
        return true;
    m_host->ShowWarning("Kein gültiger Zielordner: " + dest);
    m_host->EnableCopy(true);
    m_host->ShowStatus("Kein Zielordner");
    m_host->RepaintWindow();
    return false;
}

bool TCopyJob::GatherCandidates()
{
    TJobHost& host = *m_host;
    const std::int64_t capacity = MediumCapacity[m_settings->MediumIndex];
    std::int32_t deselectedCount = 0;
    m_pool.Clear();

    host.ShowStatus("Hole Fileinfos");
    host.RepaintWindow();
    const std::int32_t sourceCount = host.SourceCount();
    host.SetProgressMax(sourceCount);
    for (std::int32_t i = 0; i < sourceCount; ++i) {
        if (host.IsSourceSelected(i)) {
            std::string path = host.SourcePath(i);
            TFileId id;
            const std::int64_t size = FileSizeByName(path, &id);
            // Compared in 64 bits: a file of 4 GiB + 100 bytes is too large,
            // not 100 bytes.
            if (size > 0 && size <= capacity) {
                m_pool.Append(TCandidate{std::move(path), static_cast<std::int32_t>(size)});
                m_sourceFiles.push_back(id);
            } else {
                host.DeselectSource(i);
                ++deselectedCount;
            }
        }
        host.StepProgress();
    }
    m_summary.Deselected = deselectedCount;

    if (deselectedCount > 0)
        host.ShowInformation(std::to_string(deselectedCount) + " File(s) wieder deselektiert.");
    if (m_pool.Count() == 0) {
        host.ShowWarning("Zumindest ein File auswählen!");
        host.EnableCopy(true);
        host.ShowStatus("Kein File ausgewählt");
        host.RepaintWindow();
        return false;
    }
    return true;
}

void TCopyJob::DistributeCandidates()
{
    TJobHost& host = *m_host;
    const TJobSettings& settings = *m_settings;

    host.SetProgressPosition(0);
    host.ShowStatus("Init Filecopy");
    host.RepaintWindow();
    m_random.seed(m_fixedSeed ? *m_fixedSeed : ClockSeed());
    host.SetProgressMax(m_pool.Count());
    std::sort(m_sourceFiles.begin(), m_sourceFiles.end());

    std::int32_t diskNo = 1;
    while (m_pool.Count() > 0 && !m_stopRequested) {
        std::int32_t fileNo = 1;
        std::int32_t albumNo = 1;
        std::int32_t tracksInAlbum = 1;
        std::int32_t remaining = MediumCapacity[settings.MediumIndex];
        const std::string diskFolder = JoinPath(settings.DestinationPath, "Disk" + Number3(diskNo));
        host.ShowStatus("Kopiere Files Disk " + std::to_string(diskNo));
        host.RepaintWindow();
        ++diskNo;
        m_summary.Disks = diskNo - 1;
        // Failures to make a folder show as the copies into it failing.
        CreateFolder(diskFolder);
        if (settings.MakeAlbums)
            CreateAlbumFolder(diskFolder, albumNo);

        while (m_pool.Count() > 0 && !m_stopRequested) {
            std::uniform_int_distribution<std::int32_t> pick(0, m_pool.Count() - 1);
            const std::int32_t index = pick(m_random);
            const TCandidate& candidate = m_pool.At(index);
            const std::string copyName = CopyName(fileNo, FileNameOf(candidate.Path));
            std::string targetPath;
            if (!settings.MakeAlbums) {
                targetPath = JoinPath(diskFolder, copyName);
            } else {
                targetPath = JoinPath(JoinPath(diskFolder, "Album" + Number3(albumNo)), copyName);
                // Counted for every draw, the one that does not fit included,
                // so that draw may still open an album folder that stays empty.
                ++tracksInAlbum;
                if (tracksInAlbum % settings.TracksPerAlbum == 1 && m_pool.Count() > 1) {
                    ++albumNo;
                    tracksInAlbum = 1;
                    CreateAlbumFolder(diskFolder, albumNo);
                }
            }
            // The first candidate that does not fit ends the disk folder, even
            // when smaller ones left would still fit.
            if (candidate.Bytes > remaining)
                break;
            CopyCandidate(candidate, targetPath);
            remaining -= candidate.Bytes;
            m_pool.Delete(index);
            host.StepProgress();
            ++fileNo;
        }
    }

    if (m_summary.Failed > 0 && !m_stopRequested) {
        host.ShowWarning(std::to_string(m_summary.Failed)
                         + " File(s) konnten nicht kopiert werden.\n" + m_firstFailure);
        host.ShowStatus("Fertig mit Fehlern");
    } else {
        host.ShowStatus("Fertig");
    }
    host.EnableCopy(true);
}

void TCopyJob::CopyCandidate(const TCandidate& candidate, const std::string& targetPath)
{
    // A destination inside a source folder can meet a file still waiting to
    // be copied; replacing it would lose that file.
    const auto isNoSource = [this](const TFileId& existing) {
        return !std::binary_search(m_sourceFiles.begin(), m_sourceFiles.end(), existing);
    };
    const FsResult result = CopyFileReplacing(candidate.Path, targetPath, isNoSource);
    if (result.ok) {
        ++m_summary.Copied;
        return;
    }
    if (m_summary.Failed++ == 0)
        m_firstFailure = targetPath + ": "
            + (result.refused ? std::string("Ziel ist eine der Quelldateien") : result.error);
}

void TCopyJob::CreateAlbumFolder(const std::string& diskFolder, std::int32_t albumNo)
{
    CreateFolder(JoinPath(diskFolder, "Album" + Number3(albumNo)));
}

void TCopyJob::Run(const TJobSettings& settings, TJobHost& host)
{
    m_lastError.clear();
    try {
        // Checked at the door: the capacity table is read by index, and the
        // album count divides.
        std::string refusal;
        if (settings.MediumIndex < 0 || settings.MediumIndex > 3)
            refusal = "Ungültiges Medium: " + std::to_string(settings.MediumIndex);
        else if (settings.MakeAlbums && (settings.TracksPerAlbum < 5 || settings.TracksPerAlbum > 50))
            refusal = "Ungültige Anzahl Tracks pro Album: "
                + std::to_string(settings.TracksPerAlbum) + " (5 bis 50)";
        if (refusal.empty()) {
            RunSteps(settings, host);
            return;
        }
        // The same early end as for a destination that is no folder.
        m_summary = {};
        host.EnableCopy(false);
        host.ShowStatus("Init");
        host.SetProgressPosition(0);
        host.ShowWarning(refusal);
        host.EnableCopy(true);
        host.ShowStatus("Ungültige Einstellungen");
        host.RepaintWindow();
        return;
    } catch (const std::exception& error) {
        m_lastError = error.what();
    } catch (...) {
        m_lastError = "Unbekannter Fehler";
    }
    // The run is over: leave nothing behind and give Copy back, if the host
    // still answers.
    m_pool.Clear();
    m_sourceFiles.clear();
    m_settings = nullptr;
    m_host = nullptr;
    try {
        host.ShowStatus("Abgebrochen");
        host.EnableCopy(true);
    } catch (...) {
    }
}
