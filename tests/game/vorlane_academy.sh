#!/usr/bin/env bash
# The magic academy's road through the sample game, played as a new player
# plays it, without the developers' keys: tests/game/input/academy_1.txt
# to academy_11.txt, one start each on the same scratch user folders (each
# continues the game the one before saved), from the tutorial's first day
# as an academy student through every task set of the chain.  The
# snapshots a person looks at (academy_*.png) land beside the executable.
# Usage: EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=()
for n in 1 2 3 4 5 6 7 8 9 10 11; do
  scripts+=("academy_$n.txt")
done
exec bash "$here/vorlane_step_script.sh" "$1" "${scripts[@]}"
