#include "threads/QuietThread.h"

#include <pthread.h>
#include <signal.h>

std::thread StartQuietThread(std::function<void()> body)
{
    // A new thread starts with the mask of the one that makes it; the
    // caller's own mask comes back whether or not a thread could be made.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    struct TRestore {
        const sigset_t& mask;
        ~TRestore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    return std::thread(std::move(body));
}
