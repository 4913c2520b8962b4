#!/usr/bin/env bash
# Installs what is missing, builds the optimised application and starts it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build/release"

"$root/tools/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=Release \
  -DRY_SANITIZE=OFF -DRY_TCMALLOC=ON -DRY_TESTS=OFF >&2

exec "$build/Game.app/Contents/MacOS/Game" "$@"
