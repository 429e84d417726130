#pragma once
// How many files the process may hold open at once.

// Raises the soft limit of open files to the hard limit, where the system
// has such limits: a large run holds a folder or two and a file per copy
// under way, and libraries hold theirs. Once, at the program's start.
void RaiseOpenFileLimit();
