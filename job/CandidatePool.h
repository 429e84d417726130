#pragma once
// The candidates of one run, kept in ascending order of Path under the user's
// collation (strcoll). Appending, reading and deleting by index are all cheap
// enough for 100,000 candidates.

#include <cstdint>
#include <string>

struct TCandidate {
    std::string Path;
    std::int32_t Bytes = 0;  // 1 to the capacity of the chosen medium
};

class CandidatePool {
public:
    void Clear();
    void Append(TCandidate candidate);
    std::int32_t Count() const;
    const TCandidate& At(std::int32_t index) const;  // index in ascending Path order
    void Delete(std::int32_t index);                 // those behind move up by one
    // (private representation left to the implementation)
};
