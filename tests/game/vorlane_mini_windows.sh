#!/usr/bin/env bash
# The HUD's three mini windows at rest on a first start: the skills, the
# day's tasks and the race, each slid in from the left edge while the
# pointer rests on its button.  Each window's ground is dark enough that the
# town under it shows only as a shade: a house's light wall behind a
# window's lines reads as the window's own dark ground, so no door or
# window frame of the town stands out between a skill and its figure.
# Usage: EXE
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/png_points.sh"
command -v python3 >/dev/null || { echo "python3 is needed to read the picture"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A new game of the boy of the magic academy without the tutorial (whose
# first day hides the three buttons), on to the town, then each button.
{
  echo "tutorial off"
  sed '$d' "$here/input/new_game_town.txt"
  cat <<SCRIPT
+30 snapshot $dir/town.png
+1 hover root/gui/interface/menu_and_buttons/stat
+1 wait miniwindow stat 5
+20 snapshot $dir/stat.png
+1 hover root/gui/interface/menu_and_buttons/tasks
+1 wait miniwindow tasks 5
+20 snapshot $dir/tasks.png
+1 hover root/gui/interface/menu_and_buttons/task_progress
+1 wait miniwindow race 5
+20 snapshot $dir/race.png
+1 close
SCRIPT
} >"$dir/mini_windows.txt"
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
if ! out=$(cd "$exe_dir" && timeout 590 "$exe" --headless --no-logos --step-clock 50 --input "$dir/mini_windows.txt" 2>&1); then
  echo "vorlane mini_windows.txt failed:"; echo "$out"; exit 1
fi
# The points lie on light walls of the town: the yellow house west of the
# college behind the skills and the race windows (between their lines and
# above the stairs), the pale green house behind the tasks window.
check_points "$dir/town.png" <<'POINTS' || exit 1
170,270 230-255 200-235 130-175 the yellow house's wall
60,420 190-220 220-245 180-210 the pale green house's wall
POINTS
fails=0
check_points "$dir/stat.png" <<'POINTS' || fails=1
170,270 0-50 0-45 0-35 the skills window over the yellow wall
POINTS
check_points "$dir/tasks.png" <<'POINTS' || fails=1
60,420 0-50 0-45 0-35 the tasks window over the pale green wall
POINTS
check_points "$dir/race.png" <<'POINTS' || fails=1
170,270 0-50 0-45 0-35 the race window over the yellow wall
POINTS
exit "$fails"
