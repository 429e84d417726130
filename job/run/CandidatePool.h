#pragma once
// The candidates of one run, kept in ascending order of Path under the user's
// collation (strcoll; on Windows CompareStringEx). Appending, reading and
// deleting by index are all cheap enough for 100,000 candidates.

#include <cstdint>
#include <string>
#include <vector>

struct TCandidate {
    std::string Path;
    std::int64_t Bytes = 0;         // 1 to the capacity of the chosen medium
    std::int32_t SourceIndex = -1;  // its entry in the source list
};

class TCandidatePool {
public:
    void Clear();
    // key: CollationKey(candidate.Path), where the caller has made it already
    // (the job makes them on its probing threads); empty: the pool makes it.
    // Unused where the collation is the byte order.
    void Append(TCandidate candidate, std::string key = {});
    std::int32_t Count() const;
    // The candidate at index in ascending Path order, as a copy: the pool
    // keeps no TCandidate of its own.
    TCandidate At(std::int32_t index) const;
    void Delete(std::int32_t index);  // those behind move up by one

private:
    // The keys of a run of appended candidates, sorted, each cut behind the
    // byte that tells it from its neighbours in the run and stored as the
    // bytes it adds to the one before: the keys of one folder share nearly
    // all of their bytes, so a key takes a few bytes instead of hundreds.
    struct TKeyRun {
        std::vector<std::uint32_t> Slots;  // in the order of their keys
        // Per key: how many bytes it shares with the one before, how many
        // follow (doubled, plus one where the key is whole, not cut), those.
        std::vector<unsigned char> Keys;
    };
    struct TRunCursor;

    // Appends only collect, the keys in runs as they come; the first read
    // after them merges the runs once into an order of slot numbers (the
    // candidates themselves are not moved). Deleted places of the order stay:
    // one bit per place says which are live, and a Fenwick tree over the live
    // counts of the 64-slot words finds the word of an index. That tree is
    // small enough to stay in the cache, so reading and deleting cost
    // O(log n) without a shift and nearly without a miss.
    void Arrange() const;
    void AddRun(std::size_t firstSlot, std::vector<std::string>& keys) const;
    void MergeRuns() const;
    bool Before(TRunCursor& a, TRunCursor& b) const;
    std::string WholeKey(std::uint32_t slot) const;
    std::string PathOf(std::uint32_t slot) const;
    void StorePaths() const;
    void MarkAllLive(std::size_t count) const;
    std::size_t PlaceOf(std::int32_t index) const;

    // By slot, in the order of appending. The paths of the slots in runs are
    // kept as the keys are: per block of 16 slots one whole, then what each
    // adds to the one before (a walk appends a folder's files together, so
    // that is mostly the name); the last slots' paths wait whole.
    mutable std::vector<std::int64_t> m_bytes;
    mutable std::vector<std::int32_t> m_sourceIndexes;
    mutable std::vector<unsigned char> m_paths;
    mutable std::vector<std::size_t> m_pathBlocks;    // where each block of 16 slots begins in m_paths
    mutable std::vector<std::string> m_pendingPaths;  // of the slots behind the stored ones
    mutable std::vector<std::string> m_pendingKeys;   // of those slots, before the first sort
    mutable std::vector<TKeyRun> m_runs;              // of the slots before them; taken by the next sort
    mutable bool m_byteOrder = false;                 // the collation of the keys in the runs
    mutable std::vector<std::uint32_t> m_order;       // the slots in ascending Path order
    mutable std::vector<std::uint64_t> m_live;        // bit i % 64 of word i / 64: place i of the order is live
    mutable std::vector<std::int32_t> m_tree;         // 1-based Fenwick tree of the words' live counts
    mutable std::size_t m_treeTop = 1;                // the power of two the tree is padded to
    mutable std::size_t m_arranged = 0;               // the places the live bits cover
    mutable bool m_sorted = true;
    std::int32_t m_count = 0;
    // The distribution reads a candidate and then deletes the same index.
    mutable std::int32_t m_lastIndex = -1;
    mutable std::size_t m_lastPlace = 0;
};
