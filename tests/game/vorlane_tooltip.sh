#!/usr/bin/env bash
# A first start on a fresh user folder, scripted: the pointer rests on the
# town hall and the snapshot shows its tooltip beside the building, above
# it over the river, in the frame of open buildings, where the map's grass
# was before. With "sdl" as
# the second argument the run uses the SDL backend's real window under a
# virtual X server (skipped, status 77, where xvfb-run is missing), so the
# script's pointer reaches the game as a real pointer's would.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
backend=${2:-headless}
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 is needed to read the picture"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The script runs from a copy whose snapshot lands in the scratch folder
# (the game runs from its own folder).
sed "s|snapshot hover_ratusha.png|snapshot $dir/hover_ratusha.png|" "$here/input/hover_ratusha.txt" >"$dir/hover_ratusha.txt"
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
run=()
# The headless run steps the clock, so its waits do not hang on how fast
# the machine loads.
args=(--headless --step-clock 10)
if [ "$backend" = sdl ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
  export VORLANE_BACKEND=sdl SDL_AUDIODRIVER=dummy
  # The system's D-Bus library, which SDL loads, leaves blocks behind whose
  # stacks cannot be walked; the headless run checks the game for leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  run=(xvfb-run -a -s "-screen 0 1024x768x24")
  args=()
else
  export VORLANE_BACKEND=headless
fi
if ! out=$(cd "$dir" && timeout 300 "${run[@]}" "$exe" "${args[@]}" --no-logos --input "$dir/hover_ratusha.txt" 2>&1); then
  echo "vorlane failed:"; echo "$out"; exit 1
fi
[ -f "$dir/hover_ratusha.png" ] || { echo "no snapshot:"; echo "$out"; exit 1; }
# Inside the tooltip's frame (dark), left of its lines, and the grass
# beside it, above the theatre's roof; the grass between the taverna and
# the town hall, below the tooltip, stays green.
fails=0
check() {
  local point=$1 what=$2 test=$3
  colour=$(python3 "$here/png_pixels.py" "$dir/hover_ratusha.png" "$point" | cut -d' ' -f2)
  r=$((0x${colour:0:2})); g=$((0x${colour:2:2})); b=$((0x${colour:4:2}))
  if ! eval "$test"; then echo "$what at $point is #$colour"; fails=1; fi
}
check 660,160 "the tooltip's face" '[ $r -lt 80 ] && [ $g -lt 80 ] && [ $b -lt 80 ]'
check 910,140 "the grass beside the tooltip" '[ $g -gt $r ] && [ $g -gt $b ]'
check 680,220 "the grass left of the town hall" '[ $g -gt $r ] && [ $g -gt $b ]'
exit $fails
