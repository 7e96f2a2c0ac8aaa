#!/usr/bin/env bash
# Installs what is missing, builds every library and test with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs ctest, runs the threaded tests again
# under ThreadSanitizer, then builds the fuzz targets with clang and runs each
# one briefly.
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

build=${VORLANE_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVORLANE_SANITIZE=ON -DVORLANE_WERROR=ON -DVORLANE_TESTS=ON
cmake --build "$build" -j "$jobs"
stage_done "the sanitizer build"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"
stage_done "its tests"

# The tests labelled "threaded" once more under ThreadSanitizer: only their
# executable and the libraries it links are built.
tsanbuild=${VORLANE_TSAN_BUILD:-build/tsan}
cmake -S . -B "$tsanbuild" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVORLANE_SANITIZE=OFF -DVORLANE_TSAN=ON -DVORLANE_WERROR=ON \
  -DVORLANE_TESTS=ON -DVORLANE_GAME=OFF
cmake --build "$tsanbuild" -j "$jobs" --target game_framework_threaded_tests vorlane_game_threaded_tests vorlane_subject_threaded_tests vorlane_duel_threaded_tests vorlane_menu_threaded_tests
stage_done "the ThreadSanitizer build"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir "$tsanbuild" --output-on-failure -j "$jobs" --timeout 600 -L threaded
stage_done "its tests"

fuzzbuild=${VORLANE_FUZZ_BUILD:-build/fuzz}
cmake -S . -B "$fuzzbuild" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  -DVORLANE_SANITIZE=ON -DVORLANE_WERROR=ON -DVORLANE_FUZZ=ON \
  -DVORLANE_TESTS=OFF -DVORLANE_GAME=OFF
# Only the fuzz targets and what they link.
cmake --build "$fuzzbuild" -j "$jobs" --target fuzzers
stage_done "the fuzz build"
ctest --test-dir "$fuzzbuild" --output-on-failure -j "$jobs" -L fuzz
stage_done "the fuzz runs"
