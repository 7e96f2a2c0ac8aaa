#!/usr/bin/env bash
# The sample screen after five frames on the 3D road and on the 2D road:
# the two screenshots agree within 2 levels per channel. With "sdl" as the
# third argument the runs use the SDL backend under a virtual X server, and
# the test is skipped (status 77) where xvfb-run is missing. Both runs take
# the same options, so whatever the start-up shows first (logos included)
# is shown the same way on both.
#
# The widget manager draws with linear filtering on the 3D road only (point
# sampling and fast stretches on the 2D road), so what it draws through
# filtered triangles, the sample screen's a3d Close button (826,682, 156 x
# 42), is held to the filtered tolerance of 8 levels and the rest of the
# screen to 2. The filtered road's own agreement is checked by the display
# tests.
#
# The headless runs step the clock by fixed steps and load on the main
# thread, so both show the same moment however loaded the machine is. Under
# the SDL backend the run keeps the real clock, so the greeting that types
# itself out letter by letter (312,84, 400 x 20) can be a letter further on
# one run than on the other: it is left out there.
set -euo pipefail
exe=$1
compare=$2
backend=${3:-headless}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
run=()
args=(--headless --step-clock 10)
masks=()
if [ "$backend" = sdl ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
  export VORLANE_BACKEND=sdl SDL_AUDIODRIVER=dummy
  # The system's D-Bus library, which SDL loads, leaves blocks behind whose
  # stacks cannot be walked; the headless runs check the game for leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
  args=()
  masks=(--mask 312,84,400,20)
else
  export VORLANE_BACKEND=headless
fi
for road in 2d 3d; do
  extra=()
  [ "$road" = 3d ] && extra=(--3d)
  if ! out=$(cd "$(dirname "$exe")" && "${run[@]}" "$exe" "${args[@]}" "${extra[@]}" --sample-screens --no-logos --frames 5 \
             --screenshot "$dir/$road.png" 2>&1); then
    echo "the $road run failed:"; echo "$out"; exit 1
  fi
  [ -s "$dir/$road.png" ] || { echo "the $road run left no screenshot:"; echo "$out"; exit 1; }
done
"$compare" "$dir/2d.png" "$dir/3d.png" --tolerance 8 "${masks[@]}"
"$compare" "$dir/2d.png" "$dir/3d.png" --tolerance 2 --mask 820,676,168,54 "${masks[@]}"
