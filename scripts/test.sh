#!/usr/bin/env bash
# Installs what is missing, builds every library, test and fuzz target with
# clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs ctest,
# runs the tests labelled "threaded" again under ThreadSanitizer, then runs
# each fuzz target briefly from the first tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

# Each stage's time goes into the log, so a slow run shows where it went.
stage_start=$SECONDS
stage_done() {
  echo "== $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

jobs=${VORLANE_JOBS:-$(nproc)}
# Paths under the checkout are hashed relative to it and the build folder
# is left out of the hash, so another clone of the same sources reuses the
# compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export VORLANE_BACKEND=headless

# Both trees compile with clang, each library's and test program's sources
# in combined batches over precompiled standard headers. The first tree's
# libraries carry the fuzzers' coverage too, so the fuzz targets link
# against them instead of a third build of every library.
compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORLANE_UNITY=ON -DVORLANE_PCH=ON)
# A tree that an earlier test command configured with gcc is configured
# afresh: CMake cannot change a tree's compiler in place.
configure_fresh_for_clang() {
  local cache=$1/CMakeCache.txt
  if [[ -f $cache ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$cache"; then
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}

# On a small machine each fuzz target runs at most 3 s and the libraries
# count only the edges they take for the fuzzer, so that the whole command
# keeps within its time there; the seeds are all run either way.
fuzz_seconds=0 fuzz_coverage=full
if (( jobs <= 4 )); then fuzz_seconds=3 fuzz_coverage=edges; fi
build=${VORLANE_TEST_BUILD:-build/test}
configure_fresh_for_clang "$build"
cmake -S . -B "$build" -G Ninja "${compilers[@]}" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVORLANE_SANITIZE=ON -DVORLANE_WERROR=ON -DVORLANE_TESTS=ON -DVORLANE_FUZZ=ON \
  -DVORLANE_FUZZ_MAX_SECONDS="$fuzz_seconds" -DVORLANE_FUZZ_COVERAGE="$fuzz_coverage"
cmake --build "$build" -j "$jobs"
stage_done "the sanitizer build"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE fuzz "$@"
stage_done "its tests"

# The tests labelled "threaded" once more under ThreadSanitizer: only their
# executable and the libraries it links are built.
tsanbuild=${VORLANE_TSAN_BUILD:-build/tsan}
# It reads the sample content the first tree packed.
packed=$build/packages
[[ $packed == /* ]] || packed=$root/$packed
configure_fresh_for_clang "$tsanbuild"
cmake -S . -B "$tsanbuild" -G Ninja "${compilers[@]}" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVORLANE_SANITIZE=OFF -DVORLANE_TSAN=ON -DVORLANE_WERROR=ON \
  -DVORLANE_TESTS=ON -DVORLANE_GAME=OFF -DVORLANE_PACKED_CONTENT="$packed"
cmake --build "$tsanbuild" -j "$jobs" --target game_framework_threaded_tests vorlane_game_threaded_tests vorlane_subject_threaded_tests vorlane_duel_threaded_tests vorlane_menu_threaded_tests
stage_done "the ThreadSanitizer build"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir "$tsanbuild" --output-on-failure -j "$jobs" --timeout 600 -L threaded
stage_done "its tests"

ctest --test-dir "$build" --output-on-failure -j "$jobs" -L fuzz
stage_done "the fuzz runs"
