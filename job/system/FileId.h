#pragma once
#include <compare>
#include <cstdint>

// Which file a path leads to: two paths name the same file exactly when device
// and inode agree.
struct TFileId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend auto operator<=>(const TFileId&, const TFileId&) = default;
};
