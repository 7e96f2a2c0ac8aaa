#!/usr/bin/env bash
# The tutorial's balloons leave the signs and doors of the buildings round
# the one they point at in sight.  Plays the input scripts of
# tests/game/input on the step clock, one start after the other on the
# same user folders (usage: EXE SCRIPT [SCRIPT...]), then checks each
# snapshot they took whose name begins "tutorial_signs_" (left beside the
# executable for a person to look at): the task panel's dialog and the
# town hall's reminder must show the theatre's sign and the hall's door
# sign and task mark, the way home the ministry's door and wall and the
# home's sign.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
shift
inputs=$(cd "$(dirname "$0")" && pwd)/input
source "$(cd "$(dirname "$0")" && pwd)/png_points.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$inputs" "$dir/input"
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
# The snapshots go to this run's own folder, so that runs side by side
# never read each other's.
mkdir -p "$dir/shots"
shots=()
for script in "$@"; do
  shots+=($(sed -n 's/^.* snapshot tutorial_signs_\([a-z_]*\)\.png$/\1/p' "$dir/input/$script"))
  sed -i "s| snapshot tutorial_signs_| snapshot $dir/shots/tutorial_signs_|" "$dir/input/$script"
  if ! out=$(cd "$exe_dir" && timeout 590 "$exe" --headless --no-logos --step-clock "${VORLANE_TEST_STEP_CLOCK:-50}" \
    --input "$dir/input/$script" 2>&1); then
    echo "vorlane $script failed:"; echo "$out"; exit 1
  fi
done
cp "$dir"/shots/*.png "$exe_dir"/ 2>/dev/null || true
[ "${#shots[@]}" -gt 0 ] || { echo "the scripts take no snapshot to check"; exit 1; }
fails=0
for shot in "${shots[@]}"; do
  png=$dir/shots/tutorial_signs_$shot.png
  [ -f "$png" ] || { echo "no snapshot $shot"; fails=1; continue; }
  case $shot in
  task_panel | visit_ratusha)
    check_points "$png" <<'POINTS' || { echo "in $shot"; fails=1; }
985,290 140-175 25-60 30-65 the theatre's sign
978,290 140-175 25-60 30-65 the theatre's sign
992,290 140-175 25-60 30-65 the theatre's sign
799,339 50-80 85-120 160-200 the town hall's sign
799,306 30-70 20-45 5-30 the mark of the town hall's task
POINTS
    ;;
  go_sleep)
    check_points "$png" <<'POINTS' || { echo "in $shot"; fails=1; }
370,595 85-120 50-80 20-50 the ministry's door
340,585 185-220 200-235 185-220 the ministry's wall
400,585 185-220 200-235 185-220 the ministry's wall
247,619 185-220 100-135 35-70 the home's sign
POINTS
    ;;
  *) echo "no points to check in $shot"; fails=1 ;;
  esac
done
exit "$fails"
