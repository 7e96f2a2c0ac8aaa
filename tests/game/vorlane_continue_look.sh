#!/usr/bin/env bash
# A new game, then Continue and a close, twice: each close writes the same
# summary of the hero (his name, character set and look) as the first, and
# the saved hero's block keeps its size. The runs step the clock, so the
# waits of their scripts do not hang on how fast the machine loads.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The scripts run from a copy, so a failing run leaves its frame there, not
# in the source tree.
cp -r "$inputs" "$dir/input"
inputs=$dir/input
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
user="$dir/data/Tarvik/Vorlane/tansyworks/profiles/0"

run() {
  if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --no-logos --step-clock 10 --input "$inputs/$1" 2>&1); then
    echo "vorlane $1 failed:"; echo "$out"; exit 1
  fi
}

run new_game_town.txt
[ -s "$user/last_game_info.sav" ] || { echo "the new game left no summary"; exit 1; }
cp "$user/last_game_info.sav" "$dir/first.sav"
size=$(stat -c %s "$user/game.sav")
grep -q boy_set "$user/last_game_info.sav" || { echo "the summary has no character set"; exit 1; }
for round in 1 2; do
  run continue_click_town.txt
  cmp -s "$dir/first.sav" "$user/last_game_info.sav" || { echo "continue $round changed the summary"; exit 1; }
  [ "$(stat -c %s "$user/game.sav")" = "$size" ] || { echo "continue $round changed the saved game's size"; exit 1; }
done
