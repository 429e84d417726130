#include "system/SourceWalk.h"

#include <algorithm>
#include <iterator>

#include "system/Paths.h"
#include "system/SizeProbe.h"
#include "system/Volume.h"

namespace {

// Folders this deep and deeper are let go once read, their subfolders and
// files reached by their paths: a deep tree must not use up the process's
// descriptors, of which each folder held takes one.
constexpr std::size_t kHeldLevels = 8;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0, >0 as a is before, the same as, or after b in natural order.
int NaturalCompare(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros do not count; the longer run is the larger number.
            std::size_t iz = i, jz = j;
            while (iz < a.size() && a[iz] == '0')
                ++iz;
            while (jz < b.size() && b[jz] == '0')
                ++jz;
            std::size_t ie = iz, je = jz;
            while (ie < a.size() && IsDigit(a[ie]))
                ++ie;
            while (je < b.size() && IsDigit(b[je]))
                ++je;
            if (ie - iz != je - jz)
                return ie - iz < je - jz ? -1 : 1;
            const int digits = a.compare(iz, ie - iz, b, jz, je - jz);
            if (digits != 0)
                return digits;
            i = ie;
            j = je;
            continue;
        }
        const auto ca = static_cast<unsigned char>(Folded(a[i]));
        const auto cb = static_cast<unsigned char>(Folded(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: their bytes decide, so the order is total.
    return a.compare(b);
}

}  // namespace

void NaturalOrder(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
}

TSourceWalk::TSourceWalk(TNameOrder order, std::function<bool()> stop, std::function<void(const TProgress&)> progress)
    : m_order(order ? std::move(order) : TNameOrder(NaturalOrder)),
      m_stop(std::move(stop)),
      m_progress(std::move(progress))
{}

TWalkedFolderRef TSourceWalk::Open(const TWalkedFolder* parent, const std::string& name, std::size_t depth,
                                   TFolderListing& listing)
{
    std::string reason;
    if (TWalkedFolderRef folder = ReadWalkedFolder(parent, name, depth < kHeldLevels, listing, reason))
        return folder;
    ++m_unreadable;
    if (m_firstUnreadable.empty())
        m_firstUnreadable = (parent ? JoinPath(parent->Path, name) : name) + ": " + reason;
    return nullptr;
}

bool TSourceWalk::Walk(const std::string& folder, std::vector<std::string>& files)
{
    return Walk(folder, [&files](TWalkedFiles& found) {
        files.insert(files.end(), std::make_move_iterator(found.Paths.begin()),
                     std::make_move_iterator(found.Paths.end()));
    });
}

bool TSourceWalk::Walk(const std::string& folder, const std::function<void(TWalkedFiles& files)>& take)
{
    if (!Begin(folder))
        return false;
    for (TWalkedFiles found; NextFolder(found);)
        take(found);
    return true;
}

void TSourceWalk::Push(TWalkedFolderRef folder, TFolderListing& listing)
{
    // Only a folder not seen before is walked: a link back up the tree ends
    // here instead of going round for ever.
    if (!m_walked.Insert(listing.Id))
        return;
    m_order(listing.Folders);
    m_order(listing.Files);
    m_counts.FoldersFound += static_cast<std::int32_t>(listing.Folders.size());
    m_counts.FilesFound += static_cast<std::int32_t>(listing.Files.size());
    m_stack.push_back(TFrame{std::move(folder), std::move(listing.Folders), std::move(listing.Files), 0});
}

bool TSourceWalk::Begin(const std::string& folder)
{
    m_stack.clear();
    m_drawing = {};
    m_drawn = 0;
    TFolderListing listing;
    TWalkedFolderRef selected = Open(nullptr, folder, 0, listing);
    if (!selected)
        return false;
    Push(std::move(selected), listing);
    return true;
}

bool TSourceWalk::NextFolder(TWalkedFiles& found)
{
    while (!m_stack.empty()) {
        TFrame& top = m_stack.back();
        if (top.Next < top.Folders.size()) {
            if (m_stop && m_stop()) {
                m_stack.clear();
                return false;
            }
            TFolderListing sub;
            if (TWalkedFolderRef walked = Open(top.Folder.get(), top.Folders[top.Next++], m_stack.size(), sub))
                Push(std::move(walked), sub);
            ++m_counts.FoldersWalked;
            if (m_progress)
                m_progress(m_counts);
            continue;
        }
        TFrame done = std::move(top);
        m_stack.pop_back();
        if (done.Files.empty())
            continue;
        found.Folder = std::move(done.Folder);
        found.Paths.clear();
        found.Paths.reserve(done.Files.size());
        for (const std::string& name : done.Files)
            found.Paths.push_back(JoinPath(found.Folder->Path, name));
        return true;
    }
    return false;
}

bool TSourceWalk::Next(TWalkedBatch& batch, std::size_t files,
                       const std::function<void(std::vector<std::string>&)>& keep)
{
    batch.Clear();
    while (batch.Paths.size() < files && batch.Held.size() < kHeldFolders) {
        if (m_drawn == m_drawing.Paths.size()) {
            m_drawn = 0;
            if (!NextFolder(m_drawing)) {
                m_drawing = {};
                break;
            }
            if (keep)
                keep(m_drawing.Paths);
            if (m_drawing.Paths.empty())
                continue;
        }
        batch.Held.push_back(m_drawing.Folder);
        for (; m_drawn < m_drawing.Paths.size() && batch.Paths.size() < files; ++m_drawn) {
            batch.Paths.push_back(std::move(m_drawing.Paths[m_drawn]));
            batch.Folders.push_back(m_drawing.Folder.get());
        }
    }
    return !batch.Paths.empty();
}

std::int64_t MeasureFile(const TWalkedFolder* folder, const std::string& path, TFileId& id, std::string& linkTarget)
{
    if (folder) {
        if (const std::int64_t size = MeasureInFolder(*folder, path, id); size >= 0)
            return size;
    }
    // A link, a file that changed since the walk read its folder, or one
    // selected on its own: by its whole path.
    const std::int64_t size = FileSizeByName(path, &id);
    if (size > 0)
        linkTarget = LinkTargetOf(path);
    return size;
}
