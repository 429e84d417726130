#include "system/MountTable.h"

// Windows names its volumes by drive letter and tells of new ones by window
// messages; it has no mount table to read or watch.

std::vector<TMount> ReadMountTable()
{
    return {};
}

std::optional<TMount> MountOfDevice(std::uint64_t)
{
    return std::nullopt;
}

TMountWatch::TMountWatch() : m_handle(-1)
{}

TMountWatch::~TMountWatch() = default;

bool TMountWatch::Changed()
{
    return false;
}
