#pragma once
// The Linux side of telling a live run's temporary files from leftovers.

// Locks the temporary file or staging folder this run has just made, open at
// fd, for as long as fd (or a duplicate of it) stays open. False when another
// run took it for a leftover before the lock (it is gone, or about to go):
// make another. True also where the file system has no locks.
bool LockedAsInUse(int fd);
