#include "CandidatePool.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

bool PathBefore(const TCandidate& a, const TCandidate& b)
{
    const int order = std::strcoll(a.Path.c_str(), b.Path.c_str());
    if (order != 0)
        return order < 0;
    // A collation may call different texts equal; keep the order repeatable.
    return std::strcmp(a.Path.c_str(), b.Path.c_str()) < 0;
}

}  // namespace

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
    std::sort(m_slots.begin(), m_slots.end(), PathBefore);
    m_live.assign(kept, true);
    // Every slot is live: each tree node counts the slots it covers.
    m_tree.assign(kept + 1, 0);
    for (std::size_t i = 1; i <= kept; ++i)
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
