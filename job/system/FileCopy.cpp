/*
 * Keeps the source devices that kernel copying is ruled out for, under one mutex, as parallel
 * copies read and extend the list.
 */
#include "system/FileCopy.h"

#include <algorithm>

bool TCopyMemo::NoKernelCopyFrom(std::uint64_t sourceDevice) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_crossDevices.begin(), m_crossDevices.end(), sourceDevice) != m_crossDevices.end();
}

void TCopyMemo::SetNoKernelCopyFrom(std::uint64_t sourceDevice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Search and insertion share one lock, so no device is listed twice.
    if (std::find(m_crossDevices.begin(), m_crossDevices.end(), sourceDevice) == m_crossDevices.end())
        m_crossDevices.push_back(sourceDevice);
}
