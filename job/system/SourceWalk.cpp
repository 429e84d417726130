#include "system/SourceWalk.h"

#include <algorithm>
#include <iterator>

#include "system/Paths.h"

namespace {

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

bool TSourceWalk::Open(const std::string& folder, TFolderListing& listing)
{
    std::string reason;
    if (ListFolder(folder, listing, reason))
        return true;
    ++m_unreadable;
    if (m_firstUnreadable.empty())
        m_firstUnreadable = folder + ": " + reason;
    return false;
}

bool TSourceWalk::Walk(const std::string& folder, std::vector<std::string>& files)
{
    return Walk(folder, [&files](std::vector<std::string>& found) {
        files.insert(files.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    });
}

bool TSourceWalk::Walk(const std::string& folder, const std::function<void(std::vector<std::string>& files)>& take)
{
    // A stack instead of recursion: a deep tree must not end the thread's stack.
    struct TFrame {
        std::string Path;
        std::vector<std::string> Folders;
        std::vector<std::string> Files;
        std::size_t Next = 0;
    };
    std::vector<TFrame> stack;
    const auto push = [&](const std::string& path, TFolderListing& listing) {
        // Only a folder not seen before is walked: a link back up the tree
        // ends here instead of going round for ever.
        if (!m_walked.insert(listing.Id).second)
            return;
        m_order(listing.Folders);
        m_order(listing.Files);
        m_counts.FoldersFound += static_cast<std::int32_t>(listing.Folders.size());
        m_counts.FilesFound += static_cast<std::int32_t>(listing.Files.size());
        stack.push_back(TFrame{path, std::move(listing.Folders), std::move(listing.Files), 0});
    };

    TFolderListing listing;
    if (!Open(folder, listing))
        return false;
    push(folder, listing);
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next < top.Folders.size()) {
            const std::string path = JoinPath(top.Path, top.Folders[top.Next++]);
            if (m_stop && m_stop())
                return true;
            TFolderListing sub;
            if (Open(path, sub))
                push(path, sub);
            ++m_counts.FoldersWalked;
            if (m_progress)
                m_progress(m_counts);
            continue;
        }
        std::vector<std::string> files;
        files.reserve(top.Files.size());
        for (const std::string& name : top.Files)
            files.push_back(JoinPath(top.Path, name));
        stack.pop_back();
        if (!files.empty())
            take(files);
    }
    return true;
}
