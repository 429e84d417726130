#pragma once
// The candidates of one run, kept in ascending order of Path under the user's
// collation (strcoll; on Windows CompareStringEx). Appending, reading and
// deleting by index are all cheap enough for 100,000 candidates.

#include <cstdint>
#include <string>
#include <vector>

struct TCandidate {
    std::string Path;
    std::int64_t Bytes = 0;          // 1 to the capacity of the chosen medium
    std::int32_t SourceIndex = -1;   // its entry in the source list
};

class CandidatePool {
public:
    void Clear();
    void Append(TCandidate candidate);
    std::int32_t Count() const;
    const TCandidate& At(std::int32_t index) const;  // index in ascending Path order
    void Delete(std::int32_t index);                 // those behind move up by one

private:
    // Appends only collect; the first read after them sorts once. Deleted
    // slots stay in place and a Fenwick tree over the live flags finds the
    // slot of an index, so reading and deleting cost O(log n), not a shift.
    void Arrange() const;
    void RebuildTree(std::size_t count) const;
    std::size_t SlotOf(std::int32_t index) const;

    mutable std::vector<TCandidate> m_slots;
    mutable std::vector<bool> m_live;
    mutable std::vector<std::int32_t> m_tree;  // 1-based Fenwick tree of live counts
    mutable bool m_sorted = true;
    std::int32_t m_count = 0;
};
