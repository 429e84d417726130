#pragma once
// A fast, non-cryptographic hash (XXH3, 64 bits) of a copy's content, taken
// from the bytes the copy moves, so the copy on the medium can be checked
// later without reading the source again.

#include <cstddef>
#include <cstdint>

class TContentHash {
public:
    TContentHash();
    ~TContentHash();
    TContentHash(const TContentHash&) = delete;
    TContentHash& operator=(const TContentHash&) = delete;

    // Starts over, for a copy that is made again.
    void Reset();
    // The bytes at offset. Offsets only grow; a gap since the bytes before is
    // a hole the copy skipped, and counts as the zeros it reads as.
    void Add(std::int64_t offset, const void* data, std::size_t size);
    // The hash of the first size bytes; what was never added is zeros.
    std::uint64_t Digest(std::int64_t size);

    // The hash of a whole buffer, as Add and Digest would give it.
    static std::uint64_t Of(const void* data, std::size_t size);

private:
    void AddZeros(std::int64_t count);

    void* m_state;  // XXH3_state_t, kept out of this header
    std::int64_t m_position = 0;
};
