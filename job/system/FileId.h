#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Which file a path leads to: two paths name the same file exactly when device
// and inode agree.
struct TFileId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend auto operator<=>(const TFileId&, const TFileId&) = default;
};

// A set of file identities in one table (open addressing): 21 to 43 bytes an
// identity, where a std::set takes 64. The gathering keeps one of every file
// below the selected folders, a million in a large collection.
class TFileIdSet {
public:
    // Adds id; false when it was in the set already.
    bool Insert(const TFileId& id)
    {
        if (id == TFileId{})
            return !std::exchange(m_hasNone, true);
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            Grow();
        for (std::size_t i = SlotOf(id);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == id)
                return false;
            if (m_slots[i] == TFileId{}) {
                m_slots[i] = id;
                ++m_count;
                return true;
            }
        }
    }

private:
    std::size_t SlotOf(const TFileId& id) const
    {
        // Inodes are mostly numbered in order: mixed (MurmurHash3's finaliser),
        // so neighbours do not crowd one stretch of the table.
        std::uint64_t h = id.Inode ^ (id.Device << 32 | id.Device >> 32);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h) & (m_slots.size() - 1);
    }

    void Grow()
    {
        std::vector<TFileId> old =
            std::exchange(m_slots, std::vector<TFileId>(m_slots.empty() ? 64 : 2 * m_slots.size()));
        for (const TFileId& id : old) {
            if (id == TFileId{})
                continue;
            std::size_t i = SlotOf(id);
            while (m_slots[i] != TFileId{})
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = id;
        }
    }

    std::vector<TFileId> m_slots;  // a power of two of them; {0, 0} marks a free one
    std::size_t m_count = 0;       // in m_slots
    bool m_hasNone = false;        // whether {0, 0} itself is in the set
};
