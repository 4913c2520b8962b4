#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers on) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build/test"

"$root/tools/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DRY_SANITIZE=ON -DRY_TCMALLOC=OFF

# The system libraries' one-time allocations are left out of the leak reports
# of every program the tests run; the project's own leaks still fail.
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cd "$build"
exec ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
