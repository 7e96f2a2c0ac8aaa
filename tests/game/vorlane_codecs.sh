#!/usr/bin/env bash
# A headless first start of the game with its logos, on the step clock: the
# third logo card, stored as JPEG 2000 and read through the codec module
# beside the executable, shows with its three white marks on the blue plate;
# back in the main menu after a new game, the menu's tune plays as a tracker
# module.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/png_points.sh"
command -v python3 >/dev/null || { echo "python3 is needed to read the picture"; exit 77; }
[ -f "$exe_dir/j2k-codec.so" ] || { echo "no j2k-codec.so beside $exe"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
# The third card is fully shown at this frame (at 100 ms a frame).
logo_frame=480
sed -e "s|LOGO_FRAME|$logo_frame|" -e "s|LOGO_FILE|$dir/logo.png|" "$here/input/jp2_logo_module_menu.txt" >"$dir/run.txt"
if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --step-clock 100 --input "$dir/run.txt" 2>&1); then
  echo "the run failed:"; echo "$out"; exit 1
fi
[ -s "$dir/logo.png" ] || { echo "no frame of the third logo card"; echo "$out"; exit 1; }
# Each point: where, which channel bounds (R G B, each "min-max") and what.
check_points "$dir/logo.png" <<'POINTS' || exit 1
392,384 240-250 235-245 219-229 the first mark
512,384 240-250 235-245 219-229 the middle mark
632,384 240-250 235-245 219-229 the third mark
452,384 46-56 84-94 186-196 the plate between two marks
300,300 46-56 84-94 186-196 the plate's top left
700,470 46-56 84-94 186-196 the plate's bottom right
100,100 0-20 0-20 0-25 the dark around the plate
POINTS
