#!/usr/bin/env bash
# A first start on the step clock that plays one input script of
# tests/game/input (its own expectations and waits say what must hold) in a
# scratch install of user folders; usage: EXE SCRIPT [SCRIPT...].  Further
# scripts are the next starts on the same user folders, in order.  Each
# presented frame moves the clock 50 ms (five game steps of 10 ms), as a
# display of 20 frames a second would; VORLANE_TEST_STEP_CLOCK sets
# another step.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
shift
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The script runs from a copy, so a failing run leaves its frame there.
cp -r "$inputs" "$dir/input"
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
for script in "$@"; do
  if ! out=$(cd "$exe_dir" && timeout 590 "$exe" --headless --no-logos --step-clock "${VORLANE_TEST_STEP_CLOCK:-50}" \
    --input "$dir/input/$script" 2>&1); then
    echo "vorlane $script failed:"; echo "$out"; exit 1
  fi
done
