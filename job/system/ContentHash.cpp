/*
 * Hashes content as it streams past, with m_position telling how many bytes the hash has taken in
 * so far. Add and Digest fill whatever lies between that position and the one they are given with
 * zeros, so a sparse copy hashes like its full content. Reset makes the object ready for another
 * copy.
 */
#include "system/ContentHash.h"

#include <algorithm>
#include <new>

// How xxHash is built in is the build's choice (job/CMakeLists.txt): the
// header's own code (XXH_INLINE_ALL), or Debian's library, on x86-64 with
// its dispatch to the widest vector unit the processor has.
#include <xxhash.h>
#ifdef VANTREL_XXH_DISPATCH
#include <xxh_x86dispatch.h>
#endif

namespace {

XXH3_state_t* State(void* state)
{
    return static_cast<XXH3_state_t*>(state);
}

}  // namespace

TContentHash::TContentHash() : m_state(XXH3_createState())
{
    // Thrown from the constructor, so no object with a null state exists and the destructor does
    // not run.
    if (!m_state)
        throw std::bad_alloc();
    XXH3_64bits_reset(State(m_state));
}

TContentHash::~TContentHash()
{
    XXH3_freeState(State(m_state));
}

void TContentHash::Reset()
{
    XXH3_64bits_reset(State(m_state));
    m_position = 0;
}

void TContentHash::Add(std::int64_t offset, const void* data, std::size_t size)
{
    // With 4096 bytes taken in, data at offset 8192 first adds 4096 zeros. An offset below
    // m_position would hash bytes twice.
    if (offset > m_position)
        AddZeros(offset - m_position);
    XXH3_64bits_update(State(m_state), data, size);
    m_position = offset + static_cast<std::int64_t>(size);
}

std::uint64_t TContentHash::Digest(std::int64_t size)
{
    // Covers a hole at the end, after which no Add comes. size must not be below what was added,
    // as those bytes cannot be taken out again.
    if (size > m_position)
        AddZeros(size - m_position);
    return XXH3_64bits_digest(State(m_state));
}

std::uint64_t TContentHash::Of(const void* data, std::size_t size)
{
    return XXH3_64bits(data, size);
}

TTextHash TextHashOf(const std::string& text)
{
    const XXH128_hash_t hash = XXH3_128bits(text.data(), text.size());
    return TTextHash{hash.high64, hash.low64};
}

void TContentHash::AddZeros(std::int64_t count)
{
    // One constant block serves gaps of any length: 150000 zeros go in as 65536, 65536 and 18928.
    static constexpr char kZeros[64 * 1024] = {};
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof kZeros));
        XXH3_64bits_update(State(m_state), kZeros, n);
        count -= static_cast<std::int64_t>(n);
        m_position += static_cast<std::int64_t>(n);
    }
}
