#!/usr/bin/env bash
# The hall of fame on the start after a first game, scrolled to its end:
# the window's well reaches down to the bottom of the rows' panel, so no
# row is drawn on the window's parchment below the well.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/png_points.sh"
command -v python3 >/dev/null || { echo "python3 is needed to read the picture"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$here/input/new_game_town.txt" "$dir/"
sed "s|snapshot hall_of_fame_end.png|snapshot $dir/hall_of_fame_end.png|" "$here/input/hall_of_fame_end.txt" \
  >"$dir/hall_of_fame_end.txt"
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
for script in new_game_town.txt hall_of_fame_end.txt; do
  if ! out=$(cd "$exe_dir" && timeout 590 "$exe" --headless --no-logos --step-clock 50 --input "$dir/$script" 2>&1); then
    echo "vorlane $script failed:"; echo "$out"; exit 1
  fi
done
# The panel runs from 184 to 614 on the screen; its last pixel rows, left
# of the rows and between the rows and the scroll bar.
check_points "$dir/hall_of_fame_end.png" <<'POINTS'
229,611 200-235 185-215 140-175 the well left of the rows' panel at its bottom
775,611 200-235 185-215 140-175 the well between the rows and the scroll bar at the panel's bottom
229,400 200-235 185-215 140-175 the well left of the rows
POINTS
