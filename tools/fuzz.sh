#!/usr/bin/env bash
# fuzz.sh <seconds per target> [target...]
# Builds the fuzz targets with clang and libFuzzer (address, undefined and
# float-cast sanitizers), replays every target's corpus once, then runs each
# for the given time on a copy of its corpus. New crashing inputs are written
# into build/fuzz/findings/<target>/; once fixed, add them to
# tools/fuzz/corpus/<target>/ so every test run replays them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
shift || true

"$root/tools/install-deps.sh" clang libclang-rt-14-dev
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tools/fuzz/fuzz_*.cpp; do
    n="$(basename "$f" .cpp)"
    targets+=("${n#fuzz_}")
  done
fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DRY_FUZZ=ON -DRY_TESTS=OFF -DRY_BENCH=OFF -DRY_SANITIZE=OFF -DRY_TCMALLOC=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$root/tools/lsan.supp"
status=0
# Every corpus first, each input run once as it is (nothing is written
# beside it): a finding that was mended must stay mended before new ones are
# looked for.
for t in "${targets[@]}"; do
  findings="$build/findings/$t"
  mkdir -p "$findings"
  inputs=("$root/tools/fuzz/corpus/$t/"*)
  [ -e "${inputs[0]}" ] || continue
  if ! (cd "$findings" && "$build/tools/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 "${inputs[@]}" \
        >"$findings/replay.log" 2>&1); then
    echo "!! $t: the corpus replay failed (see $findings/replay.log)"
    status=1
  fi
done
[ "$status" -eq 0 ] || exit $status

for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  cp -n "$root/tools/fuzz/corpus/$t/"* "$work/" 2>/dev/null || true
  echo "== $t ($seconds s)"
  if ! (cd "$findings" && "$build/tools/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" 2>&1 | grep -E "number_of_executed_units|average_exec_per_sec|ERROR|SUMMARY|Test unit written"); then
    :
  fi
  if compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/timeout-*" >/dev/null ||
     compgen -G "$findings/oom-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null; then
    echo "!! $t: findings in $findings"
    status=1
  fi
done
exit $status
