#!/usr/bin/env bash
# Installs what is missing, builds the game in Release, packs the sample
# content and starts it.  Without a display it runs under Xvfb until the
# logos and 300 frames more have passed (see scripts/xvfb-session.sh) and
# leaves a screenshot of what it showed in build/release/screenshot.png: the
# new hero's wizard on a first start; on the next the main menu once a game
# was saved, the profiles screen when the first start closed in the wizard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${VORLANE_RELEASE_BUILD:-build/release}
# VORLANE_SKIP_BUILD=1 starts the game built before as it stands: the build
# would pack the archives again that a designer moved aside.
if [ "${VORLANE_SKIP_BUILD:-0}" != 1 ] || [ ! -x "$build/vorlane" ]; then
  bash scripts/install-deps.sh

  jobs=${VORLANE_JOBS:-$(nproc)}
  # Paths under the checkout are hashed relative to it and the build folder
  # is left out of the hash, so another clone of the same sources reuses the
  # compiler cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_TESTS=OFF
  cmake --build "$build" -j "$jobs"
fi

cd "$build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./vorlane "$@"
fi

echo "No display: running under Xvfb; the screenshot goes to $build/screenshot.png"
exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/xvfb-session.sh" "$PWD" "$@"
