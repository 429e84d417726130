#pragma once
// The temporary files a copy writes before it takes its name, and what is
// left of them when a process ended in the middle of a copy.

#include <string>

#include "system/FolderHandle.h"

// Removes the temporary files that copies of Vantrel processes no longer
// running left in folder (a process killed in the middle of a copy).
void RemoveLeftoverTemps(const std::string& folder);
// The same in a folder held open; a leftover staging folder goes with
// everything in it.
void RemoveLeftoverTemps(const TFolderHandle& folder);

// Whether name is one of the copy layer's temporary names.
bool IsTempName(const std::string& name);

// ".vantrel-<process>-<n>" with the next n: hidden where a dot hides, and
// with the process in it, so a later run can tell a leftover of a killed
// process from the copy another running Vantrel is writing.
std::string NextTempName(unsigned long process);

// The process a temporary name belongs to; 0 when name is none.
unsigned long TempNameProcess(const std::string& name);
