#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers on) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

./tools/install-deps.sh

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DRY_SANITIZE=ON -DRY_TCMALLOC=OFF
cmake --build "$build"

cd "$build"
set +e
ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
status=$?
exit $status
