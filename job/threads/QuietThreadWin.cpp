#include "threads/QuietThread.h"

std::thread StartQuietThread(std::function<void()> body)
{
    // Console events come on a thread of their own, never on ours.
    return std::thread(std::move(body));
}
