#pragma once
// The temporary files a copy writes before it takes its name, and what is
// left of them when a process ended in the middle of a copy.

#include <string>

#include "system/FolderHandle.h"

// Removes the temporary files that no running copy holds any more in folder
// (a process killed in the middle of a copy). A live run keeps each of its
// temporary files and its staging folder locked while it needs them (on
// Windows: open, without sharing their deletion), which the process number
// in a name cannot tell: numbers are used again.
void RemoveLeftoverTemps(const std::string& folder);
// The same in a folder held open; a leftover staging folder goes with
// everything in it.
void RemoveLeftoverTemps(const TFolderHandle& folder);

// Whether name is one of the copy layer's temporary names.
bool IsTempName(const std::string& name);

// ".vantrel-<process>-<n>" with the next n: hidden where a dot hides, and
// with the process in it, which tells where a file system has no locks.
std::string NextTempName(unsigned long process);

// The process a temporary name belongs to; 0 when name is none.
unsigned long TempNameProcess(const std::string& name);
