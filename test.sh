#!/usr/bin/env bash
# Sets everything up and runs the whole test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

echo "== house style =="
scripts/check-format.sh

JOBS=$(nproc)
GEN=(-G Ninja)
# Line tables are all a failure's backtrace or a sanitizer's report needs; full
# debug information of the template-heavy protocol code costs a third of the
# compile time and makes every link slower.
LINES_ONLY=-g1

echo "== release build: all tests =="
cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $LINES_ONLY -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $LINES_ONLY -DNDEBUG" \
  >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 600 -LE window
# The sanitizer build: only the programs the unit tests run (and what they start), as the
# release build's tests name them: no window programs, no end-to-end scenarios. Clang builds
# it where installed: it compiles sanitized code in half gcc's time, and the code is kept
# building with a second compiler.
SANITIZER_COMPILERS=()
command -v clang++ >/dev/null && SANITIZER_COMPILERS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
cmake -S . -B build-asan "${GEN[@]}" "${SANITIZER_COMPILERS[@]}" -DCMAKE_BUILD_TYPE=Debug -DBRASSWICK_SANITIZE=ON \
  -DBRASSWICK_BENCH=OFF "-DCMAKE_CXX_FLAGS_DEBUG=$LINES_ONLY" "-DCMAKE_C_FLAGS_DEBUG=$LINES_ONLY" >/dev/null
mapfile -t unit_programs < <(ctest --test-dir build -N -V -L unit | sed -n 's|^.*Test command: \([^ ]*\).*$|\1|p' |
  xargs -n1 basename | sort -u)
[ ${#unit_programs[@]} -gt 0 ] || { echo "no unit test programs found" >&2; exit 1; }
build_asan() { cmake --build build-asan -j"$JOBS" --target "${unit_programs[@]}"; }
# Nothing runs the benchmarks here, but they must keep compiling.
build_benchmarks() { cmake --build build -j"$JOBS" --target benchmarks; }
# The fuzz target, built by clang (libFuzzer) where clang is installed.
build_fuzz() {
  command -v clang++ >/dev/null || return 0
  CC=clang CXX=clang++ cmake -S . -B build-fuzz "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRASSWICK_FUZZ=ON -DBRASSWICK_TESTS=OFF -DBRASSWICK_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$JOBS" --target fuzz_frames
}

# It needs more than twice the release build's disk. With room for both, it builds at the
# lowest priority while the window tests run (they leave it about one core, see below);
# on a small disk (a CI machine's can be) the release build goes once its
# tests have passed, and the sanitizer build comes after.
free_mb() { df -Pm . | awk 'NR == 2 { print $4 }'; }
has_room_for() { [ "$(free_mb)" -ge $((3 * $(du -sm "$1" | cut -f1))) ]; }
make_room() {  # make_room DIR: removes DIR unless three times its size is free
  if ! has_room_for "$1"; then
    echo "$(free_mb) MB free: removing $1 ($(du -sm "$1" | cut -f1) MB) to make room"
    rm -rf "$1"
  fi
}
asan_build=""
built_alongside=false
stop_asan_build() { [ -z "$asan_build" ] || kill -- "-$asan_build" 2>/dev/null || true; }
trap stop_asan_build EXIT
if has_room_for build; then
  echo "== sanitizer, benchmark and fuzz builds: started alongside the window tests (build-asan/build.log) =="
  set -m  # its own process group, so that a failure stops the whole build
  (renice -n 19 -p "$BASHPID" >/dev/null; build_asan && build_benchmarks && build_fuzz) >build-asan/build.log 2>&1 &
  asan_build=$!
  set +m
fi

# Window tests share one X server and one pointer: run them one at a time, and give a test
# that lost a race with the X server (a refused connection, a click before the window mapped)
# one more try.
echo "== window and end-to-end tests =="
# Mesa's software renderer draws each frame on one core (LP_NUM_THREADS=1): the client keeps
# its frame rate on a quiet machine and leaves the other core to the sanitizer build.
LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure --timeout 600 -L window --repeat until-pass:2

echo "== sanitizer build: unit tests =="
if [ -n "$asan_build" ]; then
  renice -n 0 -g "$asan_build" >/dev/null 2>&1 || true  # full speed now, where allowed
  wait "$asan_build" || { tail -50 build-asan/build.log; echo "the sanitizer, benchmark or fuzz build failed" >&2; exit 1; }
  asan_build=""
  built_alongside=true
  tail -1 build-asan/build.log
else
  build_benchmarks
  make_room build
  build_asan
fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" -L unit --timeout 600

if command -v clang++ >/dev/null; then
  echo "== fuzz: short run =="
  $built_alongside || { make_room build-asan; build_fuzz; }
  mkdir -p build-fuzz/corpus
  build-fuzz/fuzz/fuzz_frames -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=1024 \
    -max_len=65536 build-fuzz/corpus fuzz/seeds 2>build-fuzz/fuzz.log \
    || { tail -50 build-fuzz/fuzz.log; exit 1; }
  tail -2 build-fuzz/fuzz.log
fi
echo "== all tests passed =="
