#pragma once
// How many processors the program may run on: those its CPU affinity allows
// (taskset, a container's cpuset, a job object on Windows), not all that the
// machine has.

#include <cstddef>

// At least 1.
std::size_t UsableCores();
