#pragma once
// Reading the copies of a run back from the medium after the final flush, so
// a medium that acknowledged writes it did not keep (a counterfeit stick, a
// worn card) is caught before the user takes it away.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/FsResult.h"

// Where the read-back of the copies under a folder gets their bytes.
enum class TReadBackSource {
    Medium,       // from the medium itself
    SystemCache,  // from what the system still holds of it: a change on the medium goes unseen
};

// Before the copies under folder are read back: drops what the system still
// caches of the medium beyond the copies' own pages, where it can, and tells
// whether the read-back then reaches the medium.
TReadBackSource PrepareReadBack(const std::string& folder);

// Reads the file at path from the medium, not from the system's cache of it,
// and hashes its content as TContentHash does; bytes receives how many it
// read. proceed is asked after every chunk with the bytes read so far; false
// abandons the read (stopped). Nothing is changed on the medium.
TFsResult ReadBackHash(const std::string& path, const std::function<bool(std::int64_t)>& proceed, std::uint64_t& hash,
                       std::int64_t& bytes);

// One copy of a run as the read-back saw it, in the order the copies were made.
struct TVerifiedCopy {
    std::int64_t Bytes = 0;
    bool Differs = false;  // its read-back failed or gave other bytes
};

// Where a medium seems to have stopped keeping data: when from one copy on
// every copy differs (at least two of them, and at most overlap good copies
// mixed in right after the first, which were made at the same time as it),
// the bytes of the good copies made before that one. Otherwise nothing: a
// single damaged copy says nothing about the medium's size.
std::optional<std::int64_t> DataLostAfter(const std::vector<TVerifiedCopy>& copies, int overlap);

// Test seam: the read-back takes what the system still has cached (as a
// plain read would), to show what the cache drop catches, and
// PrepareReadBack says so.
void InjectReadBackFromCache(bool fromCache);
bool ReadBackFromCacheInjected();
