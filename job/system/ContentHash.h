#pragma once
// A fast, non-cryptographic hash (XXH3, 64 bits) of a copy's content, taken
// from the bytes the copy moves, so the copy on the medium can be checked
// later without reading the source again.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

// 128 bits of XXH3 of a text. A run keeps one of every source's file key
// instead of the key itself: a million keys as text take more memory than
// the sources' paths, and two of a million keys share a hash with a
// chance near 2^-88.
struct TTextHash {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    auto operator<=>(const TTextHash&) const = default;
};
TTextHash TextHashOf(const std::string& text);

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
