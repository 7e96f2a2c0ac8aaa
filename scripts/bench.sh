#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
# Paths under the checkout are hashed relative to it and the build folder
# is left out of the hash, so another clone of the same sources reuses the
# compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build=${VORLANE_BENCH_BUILD:-build/bench}
# The game stays on: the sample content it packs is what the town, HUD,
# tooltip and building-screen benchmarks open.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_TESTS=OFF -DVORLANE_BENCH=ON -DVORLANE_GAME=ON
cmake --build "$build" -j "${VORLANE_JOBS:-$(nproc)}"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
