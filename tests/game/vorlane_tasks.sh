#!/usr/bin/env bash
# A new game on a first start, on the step clock, reaches the town on day 1
# with the first task set in progress.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The script runs from a copy, so a failing run leaves its frame there.
cp -r "$inputs" "$dir/input"
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --no-logos --step-clock 10 \
  --input "$dir/input/new_game_tasks.txt" 2>&1); then
  echo "vorlane new_game_tasks.txt failed:"; echo "$out"; exit 1
fi
