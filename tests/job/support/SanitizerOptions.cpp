// The sanitizer build's leak checker reads the process's threads from /proc.
// The copy tests run once more with an empty /proc (without_proc.sh), where
// the checker can only fail, and where the sanitizers cannot read their
// options from the environment either: so the default is chosen here.
// Everywhere else leaks are checked. Without the sanitizers nothing calls this.
#include <unistd.h>

extern "C" const char* __asan_default_options()
{
    return ::access("/proc/self/maps", F_OK) == 0 ? "" : "detect_leaks=0";
}
