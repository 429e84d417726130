/*
 * Turns a disk image held in memory into a tree of TImageEntry, without mounting it. ReadImageTree
 * loads the image and hands it to ReadImageBytes, which recognises the file system by the boot
 * sector's signature, fills the Layout and starts a recursive folder walk in Reader. The walk
 * passes each file to Measure, which lists its clusters and, on request, its bytes. For exFAT the
 * allocation bitmap has to be loaded before the walk, since Measure consults it. FindEntry
 * searches the finished tree.
 */
#include "MediumImage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

namespace {

// Little-endian on every host, and built from single bytes, so p needs no alignment: the bytes 34
// 12 give 0x1234. The caller makes sure the bytes are there.
std::uint32_t U16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
std::uint32_t U32(const unsigned char* p)
{
    return U16(p) | (U16(p + 2) << 16);
}
std::uint64_t U64(const unsigned char* p)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return U32(p) | (std::uint64_t{U32(p + 4)} << 32);
}

// Three bytes are enough for a 16-bit unit. 0xE4 takes the middle branch and becomes C3 A4.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 units (no surrogates in the tests' names) up to a 0 or 0xFFFF.
std::string Utf8Of(const std::vector<std::uint32_t>& units)
{
    std::string out;
    for (std::uint32_t unit : units) {
        if (unit == 0 || unit == 0xFFFF)
            break;
        AppendUtf8(out, unit);
    }
    return out;
}

// A view that owns nothing: the bytes must outlive it. At does no check of its own, so callers ask
// Has first.
class Image {
public:
    explicit Image(std::string_view bytes) : m_bytes(bytes) {}
    bool Has(std::uint64_t offset, std::uint64_t length) const { return offset + length <= m_bytes.size(); }
    const unsigned char* At(std::uint64_t offset) const
    {
        return reinterpret_cast<const unsigned char*>(m_bytes.data()) + offset;
    }

private:
    std::string_view m_bytes;
};

// What both file systems share: clusters numbered from 2 in a heap, and a
// table of 32-bit links.
struct Layout {
    // Offsets are in bytes from the start of the image. ClusterBytes is used as a divisor, so it
    // has to be set before anything is measured.
    std::uint64_t FatOffset = 0;
    std::uint64_t HeapOffset = 0;
    std::uint64_t ClusterBytes = 0;
    std::uint32_t ClusterCount = 0;
    std::uint32_t EndMark = 0;  // a link at or above it ends a chain
    // FAT32 links use only their low 28 bits, so the upper four are masked off before a link is
    // compared with EndMark.
    std::uint32_t Mask = 0xFFFFFFFF;
};

// Keeps a reference to the image, which must outlive it. The layout must be filled in before any
// chain is followed.
struct Reader {
    const Image& image;
    Layout layout;
    bool contents = false;
    std::string bitmap;  // exFAT: the allocation bitmap; empty for FAT32

    std::uint32_t Next(std::uint32_t cluster) const
    {
        const std::uint64_t at = layout.FatOffset + std::uint64_t{cluster} * 4;
        // A link that lies outside the image counts as the end of the chain, so a cut-off image
        // ends the walk instead of reading past the buffer.
        return image.Has(at, 4) ? (U32(image.At(at)) & layout.Mask) : layout.EndMark;
    }
    // With a ClusterCount of 100 the valid numbers are 2 to 101.
    bool Valid(std::uint32_t cluster) const { return cluster >= 2 && cluster < layout.ClusterCount + 2; }

    // The clusters of a chain from first; contiguous: count clusters in a row.
    std::vector<std::uint32_t> Chain(std::uint32_t first, bool contiguous, std::uint32_t count) const
    {
        std::vector<std::uint32_t> clusters;
        if (contiguous) {
            // The table is not consulted here, as exFAT does not maintain links for such a file.
            // The numbers are not checked either; Measure does that later.
            for (std::uint32_t i = 0; i < count; ++i)
                clusters.push_back(first + i);
            return clusters;
        }
        // The length comes from the links, not from count. A free link (0) fails Valid and ends
        // the chain, and the size limit stops one that loops back on itself.
        for (std::uint32_t c = first; Valid(c) && c < layout.EndMark && clusters.size() <= layout.ClusterCount;
             c = Next(c))
            clusters.push_back(c);
        return clusters;
    }

    std::string Read(const std::vector<std::uint32_t>& clusters) const
    {
        std::string bytes;
        for (std::uint32_t c : clusters) {
            // Cluster 2 is the first in the heap: with 4096-byte clusters, cluster 5 starts 12288
            // bytes after HeapOffset.
            const std::uint64_t at = layout.HeapOffset + (std::uint64_t{c} - 2) * layout.ClusterBytes;
            // The result may be shorter than the chain promises, so callers go by its size.
            if (!image.Has(at, layout.ClusterBytes))
                break;
            bytes.append(reinterpret_cast<const char*>(image.At(at)), layout.ClusterBytes);
        }
        return bytes;
    }

    bool Used(std::uint32_t cluster) const
    {
        // One bit per cluster, lowest bit first, starting with cluster 2: cluster 12 is bit 10, so
        // bit 2 of byte 1. An empty bitmap counts every cluster as used, and one beyond the
        // bitmap's end counts as unused.
        const std::uint64_t bit = std::uint64_t{cluster} - 2;
        return bitmap.empty()
            || (bit / 8 < bitmap.size() && (static_cast<unsigned char>(bitmap[bit / 8]) >> (bit % 8)) & 1);
    }

    // validBytes: what the file holds; past it a driver reads zeros.
    void Measure(TImageEntry& entry, std::uint32_t first, bool noFatChain, std::uint64_t validBytes) const
    {
        entry.NoFatChain = noFatChain;
        // Rounded up: 10000 bytes in 4096-byte clusters want 3.
        const auto want = static_cast<std::uint32_t>((entry.Bytes + layout.ClusterBytes - 1) / layout.ClusterBytes);
        // An empty file has no clusters to follow; its list stays empty, and OnePiece and
        // Allocated stay true.
        if (entry.Bytes > 0)
            entry.ClusterList = Chain(first, noFatChain, want);
        // For a chained file this is the number of links found, which can differ from what its
        // size needs.
        entry.Clusters = noFatChain ? want : static_cast<std::uint32_t>(entry.ClusterList.size());
        entry.OnePiece = true;
        for (std::size_t i = 1; i < entry.ClusterList.size(); ++i)
            entry.OnePiece = entry.OnePiece && entry.ClusterList[i] == entry.ClusterList[i - 1] + 1;
        // Valid comes first because Used subtracts 2, which would wrap for clusters 0 and 1.
        for (std::uint32_t c : entry.ClusterList)
            entry.Allocated = entry.Allocated && Valid(c) && Used(c);
        if (!contents)
            return;
        entry.Content = Read(entry.ClusterList);
        // Cuts off the unused rest of the last cluster. The minimum keeps a chain that is too
        // short from being padded up to Bytes.
        entry.Content.resize(std::min<std::uint64_t>(entry.Content.size(), entry.Bytes));
        // With 10000 bytes of which 6000 are valid, bytes 6000 to 9999 become zeros. FAT32 passes
        // the full size, so nothing changes there.
        if (validBytes < entry.Content.size())
            std::fill(entry.Content.begin() + static_cast<std::ptrdiff_t>(validBytes), entry.Content.end(), '\0');
    }

    // ---- FAT32 --------------------------------------------------------------

    void FatFolder(TImageEntry& folder, std::uint32_t first, int depth) const
    {
        // Long name entries stand before the short entry they belong to, so their parts are
        // gathered until that entry arrives and are then used up.
        const std::string bytes = Read(Chain(first, false, 0));
        std::vector<std::vector<std::uint32_t>> parts;  // of the long name, by their number
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            const auto* e = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            // A first byte of 0 marks the end of the folder; what follows was never in use.
            if (e[0] == 0x00)
                break;
            if (e[0] == 0xE5) {
                // Parts gathered before a deleted entry must not end up in the name of the next
                // file.
                parts.clear();
                continue;
            }
            const unsigned attributes = e[11];
            if (attributes == 0x0F) {
                const unsigned number = e[0] & 0x1F;
                // The highest part comes first on the disk and carries the 0x40 flag: 0x43, then
                // 0x02, then 0x01 for a name in three parts. It therefore sets the size of the
                // list.
                if (e[0] & 0x40)
                    parts.assign(number, {});
                // Drops parts whose start was not seen, and keeps the index below in range.
                if (number == 0 || number > parts.size())
                    continue;
                auto& part = parts[number - 1];
                part.clear();
                // The 13 units lie in three groups, with the attribute, type, checksum and cluster
                // fields between them.
                for (int offset : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30})
                    part.push_back(U16(e + offset));
                continue;
            }
            // Has to come after the long name test, since 0x0F contains this bit too.
            if (attributes & 0x08) {  // the volume label
                parts.clear();
                continue;
            }
            TImageEntry entry;
            std::vector<std::uint32_t> longName;
            for (const auto& part : parts)
                longName.insert(longName.end(), part.begin(), part.end());
            parts.clear();
            if (!longName.empty()) {
                entry.Name = Utf8Of(longName);
            } else {
                // The short name is padded with spaces: "README  TXT" becomes "README.TXT". An
                // extension of spaces only is erased whole, because npos + 1 is 0.
                std::string base(reinterpret_cast<const char*>(e), 8), ext(reinterpret_cast<const char*>(e + 8), 3);
                base.erase(base.find_last_not_of(' ') + 1);
                ext.erase(ext.find_last_not_of(' ') + 1);
                entry.Name = ext.empty() ? base : base + "." + ext;
            }
            // Following these would lead back into this folder and its parent.
            if (entry.Name == "." || entry.Name == "..")
                continue;
            entry.Folder = (attributes & 0x10) != 0;
            // The cluster number is split: a high half of 1 and a low half of 2 give 0x10002.
            const std::uint32_t cluster = (U16(e + 20) << 16) | U16(e + 26);
            entry.Bytes = U32(e + 28);
            if (entry.Folder) {
                // The depth limit ends the recursion if a folder's cluster leads back to one above
                // it. A folder beyond it is listed without entries.
                if (depth < 8 && Valid(cluster))
                    FatFolder(entry, cluster, depth + 1);
            } else {
                Measure(entry, cluster, false, entry.Bytes);
            }
            folder.Entries.push_back(std::move(entry));
        }
    }

    // ---- exFAT --------------------------------------------------------------

    static bool SetChecksumHolds(const unsigned char* set, unsigned secondaries)
    {
        std::uint16_t sum = 0;
        for (unsigned i = 0; i < 32 * (secondaries + 1); ++i) {
            if (i == 2 || i == 3)
                continue;
            // Rotates the sum right by one bit and adds the next byte: a sum of 1 and a byte of
            // 0x85 give 0x8085. Bytes 2 and 3 are skipped because they hold the stored sum itself.
            sum = static_cast<std::uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + set[i]);
        }
        return sum == U16(set + 2);
    }

    // The allocation bitmap, named by an entry of the root folder.
    void ReadBitmap(const std::vector<std::uint32_t>& rootClusters)
    {
        const std::string bytes = Read(rootClusters);
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            const auto* e = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            if (e[0] == 0x00)
                break;
            if (e[0] != 0x81)
                continue;
            const auto length = U64(e + 24);
            const auto count = static_cast<std::uint32_t>((length + layout.ClusterBytes - 1) / layout.ClusterBytes);
            bitmap = Read(Chain(U32(e + 20), false, count));
            // Read returns whole clusters; cut to the stated length so that Used treats anything
            // beyond it as unused.
            bitmap.resize(std::min<std::uint64_t>(bitmap.size(), length));
            return;
        }
    }

    // Takes the clusters rather than the first one, because only the caller knows whether they are
    // chained or contiguous.
    void ExfatFolder(TImageEntry& folder, const std::vector<std::uint32_t>& clusters, int depth) const
    {
        const std::string bytes = Read(clusters);
        const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            const unsigned type = base[at];
            if (type == 0x00)
                break;
            if (type != 0x85)  // deleted sets and the volume's own entries
                continue;
            const unsigned secondaries = base[at + 1];
            // The length test comes first so that neither the type byte nor the checksum reads
            // past the folder. A file needs at least a stream entry (0xC0) and one name entry.
            if (at + 32 * (secondaries + 1) > bytes.size() || secondaries < 2 || base[at + 32] != 0xC0)
                continue;
            const unsigned char* stream = base + at + 32;
            if (!SetChecksumHolds(base + at, secondaries))
                continue;  // a set half written or half removed: no driver shows it
            TImageEntry entry;
            entry.Folder = (U16(base + at + 4) & 0x10) != 0;
            const bool noFatChain = (stream[1] & 0x02) != 0;
            const unsigned nameLength = stream[3];
            const std::uint32_t first = U32(stream + 20);
            entry.Bytes = U64(stream + 24);
            std::vector<std::uint32_t> name;
            // Name entries start after the stream entry and hold 15 units each: a name of 20 units
            // fills two, and the 10 units left over are cut off below.
            for (unsigned i = 2; i <= secondaries; ++i) {
                const unsigned char* part = base + at + 32 * i;
                if (part[0] != 0xC1)
                    continue;
                for (int c = 0; c < 15; ++c)
                    name.push_back(U16(part + 2 + 2 * c));
            }
            if (name.size() > nameLength)
                name.resize(nameLength);
            entry.Name = Utf8Of(name);
            if (entry.Folder) {
                // No rounding up, since an exFAT folder's size is a whole number of clusters.
                const auto count = static_cast<std::uint32_t>(entry.Bytes / layout.ClusterBytes);
                if (depth < 8 && Valid(first))
                    ExfatFolder(entry, Chain(first, noFatChain, count), depth + 1);
                entry.NoFatChain = noFatChain;
            } else {
                Measure(entry, first, noFatChain, U64(stream + 8));
            }
            folder.Entries.push_back(std::move(entry));
            // Steps over the secondaries; the loop itself adds the primary. With 3 of them, 96 +
            // 32 bytes lead to the next set.
            at += 32 * secondaries;
        }
    }
};

}  // namespace

bool ReadImageTree(const std::string& path, TImageEntry& root, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, so this covers it as well as one that is too
    // small.
    if (bytes.size() < 512) {
        why = "cannot read " + path;
        return false;
    }
    if (!ReadImageBytes(bytes, root, why)) {
        why = path + ": " + why;
        return false;
    }
    return true;
}

bool ReadImageBytes(const std::string& bytes, TImageEntry& root, std::string& why, bool contents)
{
    const Image image(bytes);
    if (!image.Has(0, 512)) {
        why = "no boot sector";
        return false;
    }
    const unsigned char* boot = image.At(0);
    Reader reader{image, {}, contents, {}};
    Layout& layout = reader.layout;
    // Clears what an earlier call left in root.
    root = {};
    root.Folder = true;
    if (std::memcmp(boot + 3, "EXFAT   ", 8) == 0) {
        // Sizes are stored as powers of two: 9 means 512-byte sectors, and 3 in byte 109 then
        // means 4096-byte clusters.
        const std::uint64_t sector = std::uint64_t{1} << boot[108];
        layout.FatOffset = U32(boot + 80) * sector;
        layout.HeapOffset = U32(boot + 88) * sector;
        layout.ClusterBytes = sector << boot[109];
        layout.ClusterCount = U32(boot + 92);
        // Low enough that the mark of a bad cluster ends a chain too.
        layout.EndMark = 0xFFFFFFF7;
        // The root folder has no entry of its own, so its start comes from the boot sector and its
        // length from the links.
        const auto rootClusters = reader.Chain(U32(boot + 96), false, 0);
        reader.ReadBitmap(rootClusters);
        reader.ExfatFolder(root, rootClusters, 0);
        return true;
    }
    if (std::memcmp(boot + 82, "FAT32   ", 8) == 0) {
        const std::uint64_t sector = U16(boot + 11);
        const std::uint64_t reserved = U16(boot + 14);
        const std::uint64_t fats = boot[16];
        const std::uint64_t fatSectors = U32(boot + 36);
        const std::uint64_t totalSectors = U32(boot + 32);
        layout.FatOffset = reserved * sector;
        // The heap follows the reserved sectors and all copies of the table: 32 reserved and 2
        // tables of 1000 sectors put it at sector 2032. Next reads the first copy only.
        layout.HeapOffset = (reserved + fats * fatSectors) * sector;
        layout.ClusterBytes = sector * boot[13];
        layout.ClusterCount =
            static_cast<std::uint32_t>((totalSectors * sector - layout.HeapOffset) / layout.ClusterBytes);
        layout.EndMark = 0x0FFFFFF8;
        layout.Mask = 0x0FFFFFFF;
        reader.FatFolder(root, U32(boot + 44), 0);
        return true;
    }
    why = "neither FAT32 nor exFAT";
    return false;
}

// Compares names exactly, case included. An empty path gives root itself. The pointer leads into
// root's own tree and holds only while that is unchanged.
const TImageEntry* FindEntry(const TImageEntry& root, const std::string& path)
{
    const TImageEntry* at = &root;
    std::size_t begin = 0;
    while (at && begin < path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string name = path.substr(begin, end - begin);
        const TImageEntry* next = nullptr;
        for (const auto& entry : at->Entries) {
            // Without a break, so the last of several entries with the same name wins.
            if (entry.Name == name)
                next = &entry;
        }
        at = next;
        // After the last part this lies past the end of path, which ends the loop; a trailing "/"
        // is accepted as well.
        begin = end + 1;
    }
    return at;
}
