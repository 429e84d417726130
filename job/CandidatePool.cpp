#include "CandidatePool.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "Locale.h"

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

// The position of the k-th (0-based) set bit of word, which has more than k.
int SelectBit(std::uint64_t word, int k)
{
    int base = 0;
    for (int width = 32; width >= 8; width /= 2) {
        const std::uint64_t low = word & ((std::uint64_t{1} << width) - 1);
        const int inLow = std::popcount(low);
        if (k >= inLow) {
            k -= inLow;
            word >>= width;
            base += width;
        } else {
            word = low;
        }
    }
    for (;; ++base, word >>= 1) {
        if ((word & 1) && k-- == 0)
            return base;
    }
}

}  // namespace

void CandidatePool::Clear()
{
    m_slots.clear();
    m_order.clear();
    m_live.clear();
    m_tree.clear();
    m_arranged = 0;
    m_sorted = true;
    m_count = 0;
    m_lastIndex = -1;
}

void CandidatePool::Append(TCandidate candidate)
{
    m_slots.push_back(std::move(candidate));
    m_sorted = false;
    m_lastIndex = -1;
    ++m_count;
}

std::int32_t CandidatePool::Count() const
{
    return m_count;
}

const TCandidate& CandidatePool::At(std::int32_t index) const
{
    Arrange();
    m_lastPlace = PlaceOf(index);
    m_lastIndex = index;
    return m_slots[m_order[m_lastPlace]];
}

void CandidatePool::Delete(std::int32_t index)
{
    Arrange();
    const std::size_t place = index == m_lastIndex ? m_lastPlace : PlaceOf(index);
    m_lastIndex = -1;
    m_live[place / 64] &= ~(std::uint64_t{1} << (place % 64));
    for (std::size_t i = place / 64 + 1; i < m_tree.size(); i += i & (~i + 1))
        --m_tree[i];
    --m_count;
}

void CandidatePool::Arrange() const
{
    if (m_sorted)
        return;
    // Drop the slots deleted before these appends (the live bits are by
    // place in the order; the appended ones lie behind the slots it covers),
    // keeping the order of appending.
    std::vector<char> keep(m_slots.size(), 1);
    for (std::size_t place = 0; place < m_arranged; ++place)
        keep[m_order[place]] = static_cast<char>(m_live[place / 64] >> (place % 64) & 1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (keep[i]) {
            if (kept != i)
                m_slots[kept] = std::move(m_slots[i]);
            ++kept;
        }
    }
    m_slots.resize(kept);

    // Plain comparison is the collation there: the paths are their own keys.
    const bool byteOrder = CollatesInByteOrder();
    std::vector<std::string> collationKeys;
    if (!byteOrder) {
        collationKeys.reserve(kept);
        for (const TCandidate& candidate : m_slots)
            collationKeys.push_back(CollationKey(candidate.Path));
    }
    const auto keyOf = [&](std::size_t i) -> const std::string& {
        return byteOrder ? m_slots[i].Path : collationKeys[i];
    };

    // The bytes every key starts with decide nothing; the sixteen after them
    // decide most comparisons as two numbers, and only ties read the keys.
    std::size_t skip = kept > 0 ? keyOf(0).size() : 0;
    for (std::size_t i = 1; i < kept && skip > 0; ++i) {
        const std::string& key = keyOf(i);
        skip = std::min(skip, key.size());
        skip = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(skip), keyOf(0).begin()).first
            - key.begin());
    }
    struct Entry {
        std::uint64_t High;
        std::uint64_t Low;
        std::uint32_t Slot;
    };
    std::vector<Entry> entries(kept);
    for (std::size_t i = 0; i < kept; ++i)
        entries[i] = {Chunk(keyOf(i), skip), Chunk(keyOf(i), skip + 8), static_cast<std::uint32_t>(i)};
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.High != b.High)
            return a.High < b.High;
        if (a.Low != b.Low)
            return a.Low < b.Low;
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
    });

    // The candidates stay where they are; the order names their slots.
    m_order.resize(kept);
    for (std::size_t place = 0; place < kept; ++place)
        m_order[place] = entries[place].Slot;
    MarkAllLive(kept);
    m_sorted = true;
}

void CandidatePool::MarkAllLive(std::size_t count) const
{
    m_arranged = count;
    const std::size_t words = (count + 63) / 64;
    m_live.assign(words, ~std::uint64_t{0});
    if (count % 64)
        m_live.back() = (std::uint64_t{1} << (count % 64)) - 1;
    // Each node counts the live places of the words it covers, built in one pass.
    m_tree.assign(words + 1, 0);
    for (std::size_t i = 1; i <= words; ++i) {
        m_tree[i] += std::popcount(m_live[i - 1]);
        const std::size_t up = i + (i & (~i + 1));
        if (up <= words)
            m_tree[up] += m_tree[i];
    }
}

std::size_t CandidatePool::PlaceOf(std::int32_t index) const
{
    assert(index >= 0 && index < m_count);
    // Descend the tree to the word that holds the live place with exactly
    // index live places before it, then find that place among the word's bits.
    std::size_t word = 0;
    std::int32_t left = index;
    std::size_t step = 1;
    while (step * 2 < m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        const std::size_t next = word + step;
        if (next < m_tree.size() && m_tree[next] <= left) {
            word = next;
            left -= m_tree[next];
        }
    }
    return word * 64 + static_cast<std::size_t>(SelectBit(m_live[word], left));
}
