#!/usr/bin/env bash
# Sets up a fresh machine, makes a Release build without the tests and packs
# it: build/release/vantrel_<version>_amd64.deb. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --package
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/vantrel_*.deb
cpack --preset release >&2
ls "$PWD"/build/release/vantrel_*_amd64.deb
