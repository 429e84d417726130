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

void TCandidatePool::Clear()
{
    m_slots.clear();
    m_keys.clear();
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
    m_slots.push_back(std::move(candidate));
    if (!key.empty() || !m_keys.empty()) {
        m_keys.resize(m_slots.size());  // slots appended without one get none
        m_keys.back() = std::move(key);
    }
    m_sorted = false;
    m_lastIndex = -1;
    ++m_count;
}

std::int32_t TCandidatePool::Count() const
{
    return m_count;
}

const TCandidate& TCandidatePool::At(std::int32_t index) const
{
    Arrange();
    m_lastPlace = PlaceOf(index);
    m_lastIndex = index;
    return m_slots[m_order[m_lastPlace]];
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
    // Drop the slots deleted before these appends (the live bits are by
    // place in the order; the appended ones lie behind the slots it covers),
    // keeping the order of appending.
    std::vector<char> keep(m_slots.size(), 1);
    for (std::size_t place = 0; place < m_arranged; ++place)
        keep[m_order[place]] = static_cast<char>(m_live[place / 64] >> (place % 64) & 1);
    const bool keyed = !m_keys.empty();
    if (keyed)
        m_keys.resize(m_slots.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (keep[i]) {
            if (kept != i) {
                m_slots[kept] = std::move(m_slots[i]);
                if (keyed)
                    m_keys[kept] = std::move(m_keys[i]);
            }
            ++kept;
        }
    }
    m_slots.resize(kept);

    // Plain comparison is the collation there: the paths are their own keys.
    // Keys are only held for this sort; a later one makes them again.
    const bool byteOrder = CollatesInByteOrder();
    std::vector<std::string> collationKeys;
    if (!byteOrder) {
        collationKeys.reserve(kept);
        for (std::size_t i = 0; i < kept; ++i)
            collationKeys.push_back(keyed && !m_keys[i].empty() ? std::move(m_keys[i]) : CollationKey(m_slots[i].Path));
    }
    m_keys.clear();
    const auto keyOf = [&](std::size_t i) -> const std::string& {
        return byteOrder ? m_slots[i].Path : collationKeys[i];
    };

    // The bytes every key starts with decide nothing; the sixteen after them,
    // as two numbers, decide most of the order, and only ties read the keys.
    std::size_t skip = kept > 0 ? keyOf(0).size() : 0;
    for (std::size_t i = 1; i < kept && skip > 0; ++i) {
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
    std::vector<TSortEntry> entries(kept);
    for (std::size_t i = 0; i < kept; ++i)
        entries[i] = {Chunk(keyOf(i), skip), Chunk(keyOf(i), skip + 8), static_cast<std::uint32_t>(i)};
    SortByNumbers(entries);
    // Where the numbers are equal the keys decide, as the collation would.
    const auto before = [&](const TSortEntry& a, const TSortEntry& b) {
        const std::string& keyA = keyOf(a.Slot);
        const std::string& keyB = keyOf(b.Slot);
        if (keyA.size() > skip + 16 || keyB.size() > skip + 16) {
            if (const int order = CompareFrom(keyA, keyB, std::min({keyA.size(), keyB.size(), skip + 16})))
                return order < 0;
        }
        // A collation may call different texts equal: then their bytes decide,
        // and for equal paths the order they came in, so the order is repeatable.
        if (!byteOrder) {
            if (const int order = m_slots[a.Slot].Path.compare(m_slots[b.Slot].Path))
                return order < 0;
        }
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

    // The candidates stay where they are; the order names their slots.
    m_order.resize(kept);
    for (std::size_t place = 0; place < kept; ++place)
        m_order[place] = entries[place].Slot;
    MarkAllLive(kept);
    m_sorted = true;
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
