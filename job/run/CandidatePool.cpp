#include "run/CandidatePool.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

#include "system/Locale.h"

namespace {

// Eight bytes of key from offset on as a big-endian number, zeros past its
// end: numbers compare as the bytes do, and a key that ends compares lower
// than any longer one with the same start, as in a byte-wise comparison.
std::uint64_t Chunk(const std::string& key, std::size_t offset)
{
    if (offset + 8 <= key.size()) {
        std::uint64_t value;
        std::memcpy(&value, key.data() + offset, 8);
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap64(value);
        return value;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = offset + i;
        value = value << 8 | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
    }
    return value;
}

// Byte-wise comparison of a and b from offset on; both are at least offset long.
int CompareFrom(const std::string& a, const std::string& b, std::size_t offset)
{
    const std::size_t common = std::min(a.size(), b.size()) - offset;
    if (const int order = std::memcmp(a.data() + offset, b.data() + offset, common))
        return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A candidate's place in the sort: sixteen bytes of its key as two numbers,
// and its slot.
struct TSortEntry {
    std::uint64_t High;
    std::uint64_t Low;
    std::uint32_t Slot;
};

// Sorts entries by High, then Low, keeping the order of entries equal in
// both. Radix passes over the bytes, lowest first, only over the bytes in
// which the entries differ at all: after the start all keys share, paths in
// a few folders differ in only some of them. Much cheaper than comparisons,
// which the processor mispredicts half the time.
void SortByNumbers(std::vector<TSortEntry>& entries)
{
    if (entries.size() < 2)
        return;
    std::uint64_t differHigh = 0;
    std::uint64_t differLow = 0;
    for (const TSortEntry& entry : entries) {
        differHigh |= entry.High ^ entries[0].High;
        differLow |= entry.Low ^ entries[0].Low;
    }
    std::vector<TSortEntry> buffer(entries.size());
    std::vector<std::uint32_t> starts(256);
    for (int pass = 0; pass < 16; ++pass) {
        const bool high = pass >= 8;
        const int shift = 8 * (pass % 8);
        if (((high ? differHigh : differLow) >> shift & 0xff) == 0)
            continue;
        const auto digit = [&](const TSortEntry& entry) {
            return static_cast<std::size_t>((high ? entry.High : entry.Low) >> shift & 0xff);
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (const TSortEntry& entry : entries)
            ++starts[digit(entry)];
        std::uint32_t start = 0;
        for (std::uint32_t& count : starts)
            start += std::exchange(count, start);
        for (const TSortEntry& entry : entries)
            buffer[starts[digit(entry)]++] = entry;
        entries.swap(buffer);
    }
}

// The order of count keys: by their bytes, then, where a collation calls two
// texts equal, by their paths' bytes, then by number, so the order is total
// and repeatable. The bytes every key starts with decide nothing; the
// sixteen after them, as two numbers, decide most of the order, and only
// ties read the keys.
template <typename TKeyOf, typename TPathOf>
std::vector<std::uint32_t> SortedOrder(std::size_t count, const TKeyOf& keyOf, const TPathOf& pathOf)
{
    std::size_t skip = count > 0 ? keyOf(0).size() : 0;
    for (std::size_t i = 1; i < count && skip > 0; ++i) {
        const std::string& key = keyOf(i);
        skip = std::min(skip, key.size());
        // Nearly every key shares all of the start so far: memcmp says so
        // much faster than a byte-wise search for the first difference.
        if (std::memcmp(key.data(), keyOf(0).data(), skip) != 0) {
            skip = static_cast<std::size_t>(
                std::mismatch(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(skip), keyOf(0).begin()).first
                - key.begin());
        }
    }
    std::vector<TSortEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {Chunk(keyOf(i), skip), Chunk(keyOf(i), skip + 8), static_cast<std::uint32_t>(i)};
    SortByNumbers(entries);
    const auto before = [&](const TSortEntry& a, const TSortEntry& b) {
        const std::string& keyA = keyOf(a.Slot);
        const std::string& keyB = keyOf(b.Slot);
        if (keyA.size() > skip + 16 || keyB.size() > skip + 16) {
            if (const int order = CompareFrom(keyA, keyB, std::min({keyA.size(), keyB.size(), skip + 16})))
                return order < 0;
        }
        if (const int order = pathOf(a.Slot).compare(pathOf(b.Slot)))
            return order < 0;
        return a.Slot < b.Slot;
    };
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if(run + 1, entries.end(), [&](const TSortEntry& entry) {
            return entry.High != run->High || entry.Low != run->Low;
        });
        if (end - run > 1)
            std::sort(run, end, before);
        run = end;
    }
    std::vector<std::uint32_t> order(count);
    for (std::size_t place = 0; place < count; ++place)
        order[place] = entries[place].Slot;
    return order;
}

std::size_t CommonLength(const std::string& a, const std::string& b)
{
    const std::size_t most = std::min(a.size(), b.size());
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(most), b.begin()).first - a.begin());
}

// Numbers of seven bits a byte, the high bit set in all but the last.
void PutNumber(std::vector<unsigned char>& bytes, std::size_t number)
{
    for (; number >= 0x80; number >>= 7)
        bytes.push_back(static_cast<unsigned char>(number | 0x80));
    bytes.push_back(static_cast<unsigned char>(number));
}

std::size_t TakeNumber(const unsigned char*& at)
{
    std::size_t number = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        number |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

// Candidates a run holds: the job's batches of probed files are as long.
constexpr std::size_t kRunLength = 4096;
// Slots per block of stored paths: a path is read by decoding at most as many.
constexpr std::size_t kPathBlock = 16;
static_assert(kRunLength % kPathBlock == 0);

// Bit counts by hand: std::popcount is a library call in a build for any
// x86-64 (no popcnt instruction assumed), and these are a few plain ones.
constexpr std::uint64_t kEachByte = 0x0101010101010101;  // 1 in every byte
constexpr std::uint64_t kHighBits = 0x8080808080808080;  // the high bit of every byte

// The number of set bits of each byte of word, in that byte.
std::uint64_t ByteCounts(std::uint64_t word)
{
    word -= word >> 1 & 0x5555555555555555;
    word = (word & 0x3333333333333333) + (word >> 2 & 0x3333333333333333);
    return (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0f;
}

int BitCount(std::uint64_t word)
{
    return static_cast<int>(ByteCounts(word) * kEachByte >> 56);
}

// The position of the k-th (0-based) set bit of word, which has more than k.
int SelectBit(std::uint64_t word, int k)
{
    // Byte j of sums counts the set bits of bytes 0 to j. The bytes whose
    // sum is at most k lie wholly before the bit: (0x80 + k) - sum keeps its
    // high bit exactly then, with no borrow between bytes (sums are <= 64).
    const std::uint64_t sums = ByteCounts(word) * kEachByte;
    const std::uint64_t before = ((static_cast<std::uint64_t>(k) * kEachByte | kHighBits) - sums) & kHighBits;
    const int shift = static_cast<int>(((before >> 7) * kEachByte >> 56) * 8);
    k -= static_cast<int>((sums << 8) >> shift & 0xff);  // the set bits below that byte
    unsigned byte = static_cast<unsigned>(word >> shift & 0xff);
    for (; k > 0; --k)
        byte &= byte - 1;
    return shift + std::countr_zero(byte);
}

}  // namespace

// One run's keys in their order, as the merge reads them.
struct TCandidatePool::TRunCursor {
    const TKeyRun* Run = nullptr;
    const unsigned char* At = nullptr;  // the next key's bytes
    std::size_t Next = 0;               // its place in the run
    std::string Key;                    // the current key as stored, or whole once made again
    bool Whole = false;
    std::uint32_t Slot = 0;

    // Moves to the next key; false at the end of the run.
    bool Advance()
    {
        if (Next == Run->Slots.size())
            return false;
        const std::size_t shared = TakeNumber(At);
        const std::size_t tail = TakeNumber(At);
        Key.resize(shared);
        Key.append(reinterpret_cast<const char*>(At), tail / 2);
        At += tail / 2;
        Whole = tail % 2 == 1;
        Slot = Run->Slots[Next++];
        return true;
    }
};

void TCandidatePool::Clear()
{
    m_bytes.clear();
    m_sourceIndexes.clear();
    m_paths.clear();
    m_pathBlocks.clear();
    m_pendingPaths.clear();
    m_pendingKeys.clear();
    m_runs.clear();
    m_order.clear();
    m_live.clear();
    m_tree.clear();
    m_treeTop = 1;
    m_arranged = 0;
    m_sorted = true;
    m_count = 0;
    m_lastIndex = -1;
}

void TCandidatePool::Append(TCandidate candidate, std::string key)
{
    m_bytes.push_back(candidate.Bytes);
    m_sourceIndexes.push_back(candidate.SourceIndex);
    m_pendingPaths.push_back(std::move(candidate.Path));
    // Before the first sort every slot's key goes into a run as it comes.
    // After it, a sort again makes the keys of all survivors.
    if (m_arranged == 0) {
        if (m_pendingKeys.empty() && m_runs.empty())
            m_byteOrder = CollatesInByteOrder();
        if (m_byteOrder)
            key.clear();  // the path is its own key
        else if (key.empty())
            key = CollationKey(m_pendingPaths.back());
        m_pendingKeys.push_back(std::move(key));
        if (m_pendingKeys.size() == kRunLength)
            AddRun(m_bytes.size() - kRunLength, m_pendingKeys);
    }
    m_sorted = false;
    m_lastIndex = -1;
    ++m_count;
}

std::int32_t TCandidatePool::Count() const
{
    return m_count;
}

TCandidate TCandidatePool::At(std::int32_t index) const
{
    Arrange();
    m_lastPlace = PlaceOf(index);
    m_lastIndex = index;
    const std::uint32_t slot = m_order[m_lastPlace];
    return TCandidate{PathOf(slot), m_bytes[slot], m_sourceIndexes[slot]};
}

void TCandidatePool::Delete(std::int32_t index)
{
    Arrange();
    const std::size_t place = index == m_lastIndex ? m_lastPlace : PlaceOf(index);
    m_lastIndex = -1;
    m_live[place / 64] &= ~(std::uint64_t{1} << (place % 64));
    for (std::size_t i = place / 64 + 1; i < m_tree.size(); i += i & (~i + 1))
        --m_tree[i];
    --m_count;
}

void TCandidatePool::Arrange() const
{
    if (m_sorted)
        return;
    if (m_arranged > 0) {
        // Drop the slots deleted before these appends (the live bits are by
        // place in the order; the appended ones lie behind the slots it
        // covers), keeping the order of appending, and key them all anew.
        const std::size_t slots = m_bytes.size();
        std::vector<char> keep(slots, 1);
        for (std::size_t place = 0; place < m_arranged; ++place)
            keep[m_order[place]] = static_cast<char>(m_live[place / 64] >> (place % 64) & 1);
        std::vector<std::string> paths;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < slots; ++i) {
            if (keep[i]) {
                paths.push_back(PathOf(static_cast<std::uint32_t>(i)));
                m_bytes[kept] = m_bytes[i];
                m_sourceIndexes[kept] = m_sourceIndexes[i];
                ++kept;
            }
        }
        m_bytes.resize(kept);
        m_sourceIndexes.resize(kept);
        m_paths.clear();
        m_pathBlocks.clear();
        m_pendingPaths.clear();
        m_runs.clear();
        m_pendingKeys.clear();
        m_byteOrder = CollatesInByteOrder();
        for (std::size_t first = 0; first < kept; first += kRunLength) {
            for (std::size_t i = first; i < std::min(kept, first + kRunLength); ++i) {
                m_pendingPaths.push_back(std::move(paths[i]));
                m_pendingKeys.push_back(m_byteOrder ? std::string() : CollationKey(m_pendingPaths.back()));
            }
            AddRun(first, m_pendingKeys);
        }
    } else if (!m_pendingKeys.empty()) {
        AddRun(m_bytes.size() - m_pendingKeys.size(), m_pendingKeys);
    }
    MergeRuns();
    MarkAllLive(m_order.size());
    m_sorted = true;
}

void TCandidatePool::AddRun(std::size_t firstSlot, std::vector<std::string>& keys) const
{
    // The run's slots are the last ones, their paths still whole.
    const auto keyOf = [&](std::size_t i) -> const std::string& { return m_byteOrder ? m_pendingPaths[i] : keys[i]; };
    const auto pathOf = [&](std::size_t i) -> const std::string& { return m_pendingPaths[i]; };
    const std::vector<std::uint32_t> order = SortedOrder(keys.size(), keyOf, pathOf);

    // A key's bytes up to the first that differs from both neighbours
    // order it within the run; with them the keys of a folder's files,
    // which differ in a name near the end of the collation's first level,
    // lose every later level. Where a key of another run meets a cut key
    // with the same start, the merge makes both whole again.
    std::vector<std::size_t> common(order.size() + 1, 0);  // common[j]: of the keys at j - 1 and j
    for (std::size_t j = 1; j < order.size(); ++j)
        common[j] = CommonLength(keyOf(order[j - 1]), keyOf(order[j]));
    TKeyRun run;
    run.Slots.reserve(order.size());
    std::size_t cutBefore = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const std::string& key = keyOf(order[j]);
        const std::size_t cut = std::min(key.size(), std::max(common[j], common[j + 1]) + 1);
        const std::size_t shared = j == 0 ? 0 : std::min({common[j], cutBefore, cut});
        PutNumber(run.Keys, shared);
        PutNumber(run.Keys, (cut - shared) * 2 + (cut == key.size() ? 1 : 0));
        run.Keys.insert(run.Keys.end(), key.begin() + static_cast<std::ptrdiff_t>(shared),
                        key.begin() + static_cast<std::ptrdiff_t>(cut));
        run.Slots.push_back(static_cast<std::uint32_t>(firstSlot + order[j]));
        cutBefore = cut;
    }
    run.Keys.shrink_to_fit();
    m_runs.push_back(std::move(run));
    keys.clear();
    StorePaths();
}

void TCandidatePool::StorePaths() const
{
    const std::size_t first = m_bytes.size() - m_pendingPaths.size();
    // Runs begin on a block's first slot; should one not, its first path
    // goes on from the block stored before it.
    const std::string before = first % kPathBlock ? PathOf(static_cast<std::uint32_t>(first - 1)) : std::string();
    for (std::size_t i = 0; i < m_pendingPaths.size(); ++i) {
        const std::string& path = m_pendingPaths[i];
        std::size_t shared = 0;
        if ((first + i) % kPathBlock == 0)
            m_pathBlocks.push_back(m_paths.size());
        else
            shared = CommonLength(i > 0 ? m_pendingPaths[i - 1] : before, path);
        PutNumber(m_paths, shared);
        PutNumber(m_paths, path.size() - shared);
        m_paths.insert(m_paths.end(), path.begin() + static_cast<std::ptrdiff_t>(shared), path.end());
    }
    m_pendingPaths.clear();
}

std::string TCandidatePool::PathOf(std::uint32_t slot) const
{
    const std::size_t stored = m_bytes.size() - m_pendingPaths.size();
    if (slot >= stored)
        return m_pendingPaths[slot - stored];
    const unsigned char* at = m_paths.data() + m_pathBlocks[slot / kPathBlock];
    std::string path;
    for (std::size_t i = 0; i <= slot % kPathBlock; ++i) {
        const std::size_t shared = TakeNumber(at);
        const std::size_t tail = TakeNumber(at);
        path.resize(shared);
        path.append(reinterpret_cast<const char*>(at), tail);
        at += tail;
    }
    return path;
}

std::string TCandidatePool::WholeKey(std::uint32_t slot) const
{
    return m_byteOrder ? PathOf(slot) : CollationKey(PathOf(slot));
}

bool TCandidatePool::Before(TRunCursor& a, TRunCursor& b) const
{
    const std::size_t common = std::min(a.Key.size(), b.Key.size());
    if (const int order = std::memcmp(a.Key.data(), b.Key.data(), common))
        return order < 0;
    // One key starts the other: a whole one that is shorter comes first.
    if (a.Key.size() != b.Key.size() || a.Whole != b.Whole) {
        const bool aFirst = a.Key.size() < b.Key.size() || (a.Key.size() == b.Key.size() && a.Whole);
        if (aFirst ? a.Whole : b.Whole)
            return aFirst;
    }
    if (!a.Whole || !b.Whole) {
        // What was cut decides: both keys whole again, once.
        if (!a.Whole)
            a.Key = WholeKey(a.Slot), a.Whole = true;
        if (!b.Whole)
            b.Key = WholeKey(b.Slot), b.Whole = true;
        return Before(a, b);
    }
    if (const int order = PathOf(a.Slot).compare(PathOf(b.Slot)))
        return order < 0;
    return a.Slot < b.Slot;
}

void TCandidatePool::MergeRuns() const
{
    // The runs of a walk lie mostly one after the other in the order, so the
    // run that gave the last slot usually gives the next too: it is asked
    // before the heap of the others is touched.
    std::vector<TRunCursor> cursors;
    cursors.reserve(m_runs.size());
    std::size_t total = 0;
    for (const TKeyRun& run : m_runs) {
        total += run.Slots.size();
        TRunCursor cursor;
        cursor.Run = &run;
        cursor.At = run.Keys.data();
        if (cursor.Advance())
            cursors.push_back(std::move(cursor));
    }
    m_order.clear();
    m_order.reserve(total);
    std::vector<std::size_t> heap(cursors.size());
    for (std::size_t i = 0; i < heap.size(); ++i)
        heap[i] = i;
    const auto later = [&](std::size_t x, std::size_t y) { return Before(cursors[y], cursors[x]); };
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t current = heap.back();
        heap.pop_back();
        for (;;) {
            m_order.push_back(cursors[current].Slot);
            if (!cursors[current].Advance())
                break;
            if (!heap.empty() && Before(cursors[heap.front()], cursors[current])) {
                heap.push_back(current);
                std::push_heap(heap.begin(), heap.end(), later);
                break;
            }
        }
    }
    m_runs.clear();
    m_runs.shrink_to_fit();
}

void TCandidatePool::MarkAllLive(std::size_t count) const
{
    m_arranged = count;
    const std::size_t words = (count + 63) / 64;
    m_live.assign(words, ~std::uint64_t{0});
    if (count % 64)
        m_live.back() = (std::uint64_t{1} << (count % 64)) - 1;
    // Each node counts the live places of the words it covers, built in one
    // pass. Empty words pad it to a power of two: the descent in PlaceOf then
    // needs no bounds check.
    m_treeTop = std::bit_ceil(std::max<std::size_t>(words, 1));
    m_tree.assign(m_treeTop + 1, 0);
    for (std::size_t i = 1; i <= m_treeTop; ++i) {
        if (i <= words)
            m_tree[i] += BitCount(m_live[i - 1]);
        const std::size_t up = i + (i & (~i + 1));
        if (up <= m_treeTop)
            m_tree[up] += m_tree[i];
    }
}

std::size_t TCandidatePool::PlaceOf(std::int32_t index) const
{
    assert(index >= 0 && index < m_count);
    // Descend the tree to the word that holds the live place with exactly
    // index live places before it, then find that place among the word's bits.
    // The node at m_treeTop counts every live place, more than index, so the
    // descent starts below it. No branch on the way: for random indexes each
    // step is a coin toss the processor would mispredict half the time.
    std::size_t word = 0;
    std::int32_t left = index;
    for (std::size_t step = m_treeTop / 2; step > 0; step /= 2) {
        const std::int32_t below = m_tree[word + step];
        const std::int32_t past = -static_cast<std::int32_t>(below <= left);  // all ones or zero
        word += step & static_cast<std::size_t>(static_cast<std::int64_t>(past));
        left -= below & past;
    }
    return word * 64 + static_cast<std::size_t>(SelectBit(m_live[word], left));
}
