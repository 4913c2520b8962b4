#!/usr/bin/env bash
# build.sh <build folder> <cmake options...>
# Installs what is missing, then configures and builds a build folder through
# ccache, with paths taken relative to the checkout so fresh clones share the cache.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
shift

"$root/tools/install-deps.sh"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  "$@"
cmake --build "$build"
