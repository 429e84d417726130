#include "CandidatePool.h"

#include <algorithm>
#include <cassert>

#include "Locale.h"

void CandidatePool::Clear()
{
    m_slots.clear();
    m_live.clear();
    m_tree.clear();
    m_sorted = true;
    m_count = 0;
}

void CandidatePool::Append(TCandidate candidate)
{
    m_slots.push_back(std::move(candidate));
    m_live.push_back(true);
    m_sorted = false;
    ++m_count;
}

std::int32_t CandidatePool::Count() const
{
    return m_count;
}

const TCandidate& CandidatePool::At(std::int32_t index) const
{
    Arrange();
    return m_slots[SlotOf(index)];
}

void CandidatePool::Delete(std::int32_t index)
{
    Arrange();
    const std::size_t slot = SlotOf(index);
    m_live[slot] = false;
    for (std::size_t i = slot + 1; i < m_tree.size(); i += i & (~i + 1))
        --m_tree[i];
    --m_count;
}

void CandidatePool::Arrange() const
{
    if (m_sorted)
        return;
    // Drop the slots deleted before these appends, then sort everything.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_live[i]) {
            if (kept != i)
                m_slots[kept] = std::move(m_slots[i]);
            ++kept;
        }
    }
    m_slots.resize(kept);

    // Plain comparison is the collation there, without the cost of keys.
    if (CollatesInByteOrder()) {
        std::sort(m_slots.begin(), m_slots.end(),
                  [](const TCandidate& a, const TCandidate& b) { return a.Path < b.Path; });
        RebuildTree(kept);
        return;
    }
    std::vector<std::string> keys(kept);
    std::vector<std::size_t> order(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        keys[i] = CollationKey(m_slots[i].Path);
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        // A collation may call different texts equal; keep the order repeatable.
        return m_slots[a].Path < m_slots[b].Path;
    });
    std::vector<TCandidate> sorted;
    sorted.reserve(kept);
    for (const std::size_t i : order)
        sorted.push_back(std::move(m_slots[i]));
    m_slots = std::move(sorted);
    RebuildTree(kept);
}

void CandidatePool::RebuildTree(std::size_t count) const
{
    m_live.assign(count, true);
    // Every slot is live: each tree node counts the slots it covers.
    m_tree.assign(count + 1, 0);
    for (std::size_t i = 1; i <= count; ++i)
        m_tree[i] = static_cast<std::int32_t>(i & (~i + 1));
    m_sorted = true;
}

std::size_t CandidatePool::SlotOf(std::int32_t index) const
{
    assert(index >= 0 && index < m_count);
    // Descend the tree to the live slot with exactly index live slots before it.
    std::size_t pos = 0;
    std::int32_t left = index;
    std::size_t step = 1;
    while (step * 2 < m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        const std::size_t next = pos + step;
        if (next < m_tree.size() && m_tree[next] <= left) {
            pos = next;
            left -= m_tree[next];
        }
    }
    return pos;  // 1-based position pos + 1, that is slot pos
}
