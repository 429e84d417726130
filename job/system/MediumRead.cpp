#include "system/MediumRead.h"

#include <atomic>
#include <cstddef>

namespace {

std::atomic<bool> g_readFromCache{false};

}  // namespace

void InjectReadBackFromCache(bool fromCache)
{
    g_readFromCache.store(fromCache);
}

bool ReadBackFromCacheInjected()
{
    return g_readFromCache.load(std::memory_order_relaxed);
}

std::optional<std::int64_t> DataLostAfter(const std::vector<TVerifiedCopy>& copies, int overlap)
{
    // The tail in which every copy differs, after the last good copy.
    std::size_t tail = copies.size();
    while (tail > 0 && copies[tail - 1].Differs)
        --tail;
    if (copies.size() - tail < 2)
        return std::nullopt;
    std::int64_t kept = 0;
    int goodInside = 0;  // good copies after the first that differs
    bool differsBefore = false;
    for (std::size_t i = 0; i < tail; ++i) {
        if (copies[i].Differs) {
            differsBefore = true;
        } else {
            kept += copies[i].Bytes;
            if (differsBefore)
                ++goodInside;
        }
    }
    // Good copies well after the first damaged one: the damage is not one
    // point of the medium from which on nothing is kept.
    if (goodInside > overlap)
        return std::nullopt;
    return kept;
}
