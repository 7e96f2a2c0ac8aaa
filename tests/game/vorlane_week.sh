#!/usr/bin/env bash
# A week of the sample game played as a new player plays it, without the
# developers' keys: tests/game/input/week_1.txt to week_11.txt, one start
# each on the same scratch user folders (each continues the game the one
# before saved), from the tutorial's first day through every task set of
# the chain to the free days after the final screen, seven game days in
# all.  The snapshots a person looks at (week_*.png) land beside the
# executable.  Usage: EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=()
for n in 1 2 3 4 5 6 7 8 9 10 11; do
  scripts+=("week_$n.txt")
done
exec bash "$here/vorlane_step_script.sh" "$1" "${scripts[@]}"
