#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers on) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build/test"

"$root/tools/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DRY_SANITIZE=ON -DRY_TCMALLOC=OFF -DRY_BENCH=OFF

# The system libraries' one-time allocations are left out of the leak reports
# of every program the tests run; the project's own leaks still fail.
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Every test process removes its own temporary folder; what a crashed one
# leaves goes with the run's folder, named first so that it gets mended.
export TMPDIR="$(mktemp -d "${TMPDIR:-/tmp}/ry-test-run-XXXXXX")"
left_behind() {
  if [ -n "$(ls -A "$TMPDIR")" ]; then
    echo "test.sh: left in the temporary folder by the tests:" >&2
    ls -A "$TMPDIR" | sed 's/^/  /' >&2
  fi
  rm -rf "$TMPDIR"
}
trap left_behind EXIT

# A hung test fails with its name after the same bound each test carries
# (RY_TEST_TIMEOUT in cmake/RyLibrary.cmake), far above the slowest test's time.
cd "$build"
ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
