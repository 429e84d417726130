/*
 * Writes the text to standard output and flushes it immediately.
 */
#include "ConsoleOutput.h"

#include <cstdio>

void PrintForTheUser(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}
