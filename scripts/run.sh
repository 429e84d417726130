#!/usr/bin/env bash
# Sets up a fresh machine, builds Vantrel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset default >/dev/null
cmake --build --preset default --target vantrel
exec ./build/default/app/vantrel "$@"
