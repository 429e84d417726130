#include "system/Flush.h"

#include <atomic>

namespace {

std::atomic<int> injectedFlushFailure{0};

}  // namespace

void InjectFlushFailure(int code)
{
    injectedFlushFailure.store(code);
}

int InjectedFlushFailure()
{
    return injectedFlushFailure.load();
}
