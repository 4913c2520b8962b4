#!/usr/bin/env bash
# Installs what is missing, builds the optimised application and starts it with the given arguments.
# Only what the application needs is built: the game bundle and the sample data writer, no tests
# and no benchmarks.
# Without RY_DATA_ROOT the game reads AppFolder/Data beside the bundle, and the sample data set is
# written there first when that folder is empty (sample/prepare-data.sh); with RY_DATA_ROOT the
# game reads that folder and nothing is written.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build/release"

"$root/tools/install-deps.sh" >&2
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE=Release -DRY_SANITIZE=OFF -DRY_TCMALLOC=ON -DRY_TESTS=OFF >&2
cmake --build "$build" --target Game ry_sampledata >&2

if [ -z "${RY_DATA_ROOT:-}" ]; then
  "$root/sample/prepare-data.sh" "$build/sample/ry_sampledata" "$build/AppFolder/Data"
fi

exec "$build/Game.app/Contents/MacOS/Game" "$@"
