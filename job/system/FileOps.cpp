/*
 * Makes and reads back the temporary names of copies, and holds small state that threads share. A
 * name carries its maker's process number, from which the leftover cleanup tells whether that
 * process still runs.
 */
#include "system/FileOpsShared.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "system/FileOps.h"

namespace {

const std::string kTempPrefix = ".vantrel-";
std::atomic<int> injectedFlushFailure{0};

}  // namespace

std::string NextTempName(unsigned long process)
{
    static std::atomic<unsigned> counter{0};
    return kTempPrefix + std::to_string(process) + "-" + std::to_string(++counter);
}

bool IsTempName(const std::string& name)
{
    if (name.rfind(kTempPrefix, 0) != 0)
        return false;
    const std::string rest = name.substr(kTempPrefix.size());
    const auto dash = rest.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    // .vantrel-412-7 passes; .vantrel-lock has no second dash and .vantrel-4-1-2 has one too many,
    // so both fail.
    return dash != std::string::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

unsigned long TempNameProcess(const std::string& name)
{
    if (!IsTempName(name))
        return 0;
    const unsigned long long process = std::strtoull(name.c_str() + kTempPrefix.size(), nullptr, 10);
    // strtoull saturates on overflow, and a number above INT_MAX could turn negative as a pid_t;
    // both give 0, which the cleanup skips.
    return process > INT_MAX ? 0 : static_cast<unsigned long>(process);
}

TFlushMethod FlushMethodOfMountType(const std::string& mountType)
{
    // The dot keeps "fuseblk" out: it gets FileSystem, as does an empty type.
    return mountType == "fuse" || mountType.rfind("fuse.", 0) == 0 ? TFlushMethod::EachCopy : TFlushMethod::FileSystem;
}

void InjectFlushFailure(int code)
{
    injectedFlushFailure.store(code);
}

int InjectedFlushFailure()
{
    return injectedFlushFailure.load();
}

bool TCopyMemo::NoKernelCopyFrom(std::uint64_t sourceDevice) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_crossDevices.begin(), m_crossDevices.end(), sourceDevice) != m_crossDevices.end();
}

void TCopyMemo::SetNoKernelCopyFrom(std::uint64_t sourceDevice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Search and insertion share one lock, so simultaneous copies cannot add a device twice.
    if (std::find(m_crossDevices.begin(), m_crossDevices.end(), sourceDevice) == m_crossDevices.end())
        m_crossDevices.push_back(sourceDevice);
}
