#!/usr/bin/env bash
# Headless starts of the game itself on a fresh user folder, run from the
# executable's folder as a player would start it:
#   new_then_continue  the first start makes User_0 and enters the town; the
#                      window's close saves game.sav and last_game_info.sav
#                      and ends the run with status 0.  The next start shows
#                      the main menu with Continue; closing it from the menu
#                      leaves both saves as they were.  A third start clicks
#                      Continue, reaches the saved town, and its close saves
#                      it again.
#   logos              the logos play, a key skips them and the town follows;
#                      the end of --frames closes the window as a player
#                      would, which saves the game.
# No run writes anything into the executable's config folder.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
mode=$2
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
user="$dir/data/Tarvik/Vorlane/tansyworks/profiles/0"

# Path, size and change time of the files in the executable's config folder.
listing() {
  if [ -d "$exe_dir/config" ]; then
    find "$exe_dir/config" -mindepth 1 -printf '%P %s %T@\n' | sort
  fi
}
before=$(listing)

# A run that does not end by itself is a failure, not a hang.
run() {
  if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless "$@" 2>&1); then
    echo "vorlane $* failed:"; echo "$out"; exit 1
  fi
}
saved() {
  for file in game.sav last_game_info.sav; do
    [ -s "$user/$file" ] || { echo "$1: no $user/$file"; ls -R "$dir/data"; exit 1; }
  done
}

case $mode in
new_then_continue)
  run --no-logos --input "$inputs/new_game_town.txt"
  saved "the first start"
  cp "$user/game.sav" "$user/last_game_info.sav" "$dir/"
  run --no-logos --input "$inputs/continue_town.txt"
  for file in game.sav last_game_info.sav; do
    cmp -s "$dir/$file" "$user/$file" || { echo "closing from the menu changed $file"; exit 1; }
  done
  run --no-logos --input "$inputs/continue_click_town.txt"
  saved "the continued start"
  cmp -s "$dir/game.sav" "$user/game.sav" && { echo "the continued town's close did not save it"; exit 1; }
  ;;
logos)
  run --frames 110 --input "$inputs/logos_then_town.txt"
  saved "the run with logos"
  ;;
*)
  echo "unknown mode $mode"; exit 2
  ;;
esac

after=$(listing)
if [ "$before" != "$after" ]; then
  echo "the run wrote into $exe_dir/config:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
