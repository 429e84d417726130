#!/usr/bin/env bash
# Sets up a fresh machine, builds Vantrel (without the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --runtime
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release --target vantrel
exec ./build/release/app/vantrel "$@"
