#include "system/OpenFiles.h"

void RaiseOpenFileLimit()
{
    // Windows has no such limit on handles that the program could raise.
}
