#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers on) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build/test"

"$root/tools/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DRY_SANITIZE=ON -DRY_TCMALLOC=OFF

cd "$build"
exec ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
