#pragma once
// What the platforms' file layers share.

#include <string>

// ".vantrel-<process>-<n>" with the next n: hidden where a dot hides, and
// with the process in it, so a later run can tell a leftover of a killed
// process from the copy another running Vantrel is writing.
std::string NextTempName(unsigned long process);

// The process a temporary name belongs to; 0 when name is none.
unsigned long TempNameProcess(const std::string& name);

// The code the flushes fail with for the tests; 0: they do not.
int InjectedFlushFailure();
