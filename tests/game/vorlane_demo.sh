#!/usr/bin/env bash
# Records a headless run of vorlane into a demo, plays it back and compares
# the last frames of both runs.
set -euo pipefail
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
"$exe" --headless --sample-screens --no-logos --frames 3 --screenshot "$dir/recorded.png" -record "-demofile=$dir/run.dmo"
test -s "$dir/run.dmo"
"$exe" --headless --sample-screens --no-logos --frames 3 --screenshot "$dir/played.png" -play "-demofile=$dir/run.dmo"
cmp "$dir/recorded.png" "$dir/played.png"
# A demo that is not there is refused before any window opens, and the run
# does not pass for a replay.
if "$exe" --headless --sample-screens --no-logos --frames 3 -play "-demofile=$dir/missing.dmo"; then
  status=0
else
  status=$?
fi
test "$status" -ne 0
