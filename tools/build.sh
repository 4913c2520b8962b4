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
# One sanitizer build fills about 0.7 GB of cache; the release and fuzz builds
# and the last few commits of each must fit, or a warm rebuild compiles again.
# ccache's 5 GB default is raised to 20 GB, a larger or unlimited (0) size kept.
max_size="$(ccache --get-config max_size 2>/dev/null || echo 5G)"
if awk -v size="$max_size" 'BEGIN {
      n = size + 0
      if (size ~ /T/) n *= 1024; else if (size ~ /M/) n /= 1024; else if (size ~ /K/) n /= 1048576
      exit !(n > 0 && n < 20) }'; then
  export CCACHE_MAXSIZE=20G
fi
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  "$@"
cmake --build "$build"
