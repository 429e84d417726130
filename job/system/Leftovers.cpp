/*
 * Makes temporary names and takes them apart again; both sides rest on one prefix and must change
 * together.
 */
#include "system/Leftovers.h"

#include <atomic>
#include <climits>
#include <cstdlib>

namespace {

const std::string kTempPrefix = ".vantrel-";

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
    // After the prefix, "12-3" passes; "12-" and "12-3-4" fail, since the second part must be
    // digits only.
    return dash != std::string::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

unsigned long TempNameProcess(const std::string& name)
{
    if (!IsTempName(name))
        return 0;
    const unsigned long long process = std::strtoull(name.c_str() + kTempPrefix.size(), nullptr, 10);
    // strtoull stops at the dash and saturates on overflow, so a number too long for an int gives
    // 0.
    return process > INT_MAX ? 0 : static_cast<unsigned long>(process);
}
