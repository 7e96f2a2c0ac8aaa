#!/usr/bin/env bash
# The level's whole chain of task sets in the real executable on the step
# clock (tests/game/input/task_chain.txt): a new game without the tutorial,
# each set's task list opened from the HUD and kept as a snapshot
# (task_chain_<set>.png beside the executable, for a person to look at),
# the set then finished with the developers' key F11; the last set is
# played (a spell cast on the map, the stadium's master beaten) and leaves
# the town to its fun on the final screen.  The developers' keys are
# on in this run's own installation only (its settings beside a linked
# executable); its user folders are its own.  The final screen, once its
# congratulation has come, shows the banner above the cup and the cup
# whole under it and the fourth figure on its low step
# (task_chain_final_cup.png), and the credits, once they roll, pass over
# none of them (task_chain_final_roll_<n>.png).  With "hardcore" the same
# chain is walked in a hardcore game (task_chain_hardcore.txt) and the
# trophy cards show the medal of each set's place.  Usage: EXE [hardcore]
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
script=task_chain${2:+_$2}.txt
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
game=$dir/game
source "$(cd "$(dirname "$0")" && pwd)/game_copy.sh"
source "$(cd "$(dirname "$0")" && pwd)/png_points.sh"
copy_game "$exe" "$game"
mkdir -p "$game/input"
cp "$inputs/$script" "$game/input/"
sed -i 's/cheat_enabled="false"/cheat_enabled="true"/' "$game"/config/*.cfg.xml
grep -q 'cheat_enabled="true"' "$game/config/config.cfg.xml" || { echo "no developers' keys to turn on"; exit 1; }
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
if ! out=$(cd "$game" && timeout 590 ./vorlane --headless --no-logos --step-clock "${VORLANE_TEST_STEP_CLOCK:-50}" \
  --input "$game/input/$script" 2>&1); then
  echo "vorlane $script failed:"; echo "$out"
  cp "$game"/*.png "$game"/input/*.png "$exe_dir"/ 2>/dev/null || true
  exit 1
fi
cp "$game"/*.png "$exe_dir"/ 2>/dev/null || true
if [ "${2:-}" = hardcore ]; then
  # The first set, skipped, ended in the fourth place: a place line where
  # the medal would be; the master's challenge was won: the gold medal.
  check_points "$game/task_chain_hardcore_card_set_1.png" <<'POINTS' || exit 1
560,60 230-255 225-250 190-225 no medal on the fourth place's card
POINTS
  check_points "$game/task_chain_hardcore_card_set_8.png" <<'POINTS' || exit 1
572,400 210-245 160-200 10-60 the first place's gold medal
POINTS
  # The winner's fourth racer stands on a low step of his own.
  check_points "$game/task_chain_hardcore_winner.png" <<'POINTS'
30,720 110-140 90-120 70-95 the fourth place's low step
POINTS
else
  check_points "$game/task_chain_final_cup.png" <<'POINTS'
512,130 230-255 180-225 30-100 the cup's bowl
512,150 230-255 180-225 30-100 the cup's bowl
360,52 190-235 25-75 35-85 the congratulation banner above the cup
76,720 85-120 60-95 65-100 the fourth place's low step under its figure
POINTS
  # The credits roll up the stage's right edge: as they pass, the banner,
  # the cup and the winner on the first place stay as they stood before
  # the roll began, and so do the second and the third place.
  for n in 1 2 3 4; do
    for area in "452,0,120,484 the banner, the cup and the winner" "236,436,72,130 the second place" \
                "728,476,48,128 the third place"; do
      python3 "$(dirname "$0")/png_same_area.py" "$game/task_chain_final_cup.png" \
        "$game/task_chain_final_roll_$n.png" $area || exit 1
    done
  done
fi
