#!/usr/bin/env bash
# Installs what is missing, builds the optimised application and starts it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

./tools/install-deps.sh

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DRY_SANITIZE=OFF -DRY_TCMALLOC=ON -DRY_TESTS=OFF
cmake --build "$build"

exec "$build/Game.app/Contents/MacOS/Game" "$@"
