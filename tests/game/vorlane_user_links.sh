#!/usr/bin/env bash
# Symbolic links planted where the game writes in the user folder.  A first
# start enters the town and closes, which writes every file of the user
# folder (the profile list and who played last, the profile, the saved game
# and its summary, the high scores and their portraits, the player's
# options).  A copy of that folder gets a link at the temporary name of
# every file written, and at the high scores', the portraits' and the
# options' own names, each to a file of its own outside the folder.  The
# next start continues the game and closes, saving again: every file
# outside must stay as it was, and the names that held links must hold
# regular files.  Usage: vorlane_user_links.sh <vorlane>
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless

# run NAME SCRIPT: a start on the user folder $dir/NAME.
run() {
  if ! (cd "$exe_dir" && XDG_CONFIG_HOME="$dir/$1/config" XDG_DATA_HOME="$dir/$1/data" XDG_RUNTIME_DIR="$dir/$1" \
        timeout 300 "$exe" --headless --no-logos --step-clock 100 --input "$inputs/$2") >"$dir/$1.out" 2>&1; then
    echo "the $1 run failed:"; cat "$dir/$1.out"; exit 1
  fi
}

run first new_game_town.txt
written=$(cd "$dir/first" && find data config -type f | sort)
for name in profiles/user_names.dat profiles/0/user.dat profiles/0/game.sav highscores/highscores.hs \
            highscores/head_1.png config/config_user.cfg.xml; do
  grep -q "$name\$" <<<"$written" || { echo "the first start wrote no $name:"; echo "$written"; exit 1; }
done

cp -a "$dir/first" "$dir/second"
mkdir "$dir/outside"
planted=()
n=0
plant() {
  n=$((n + 1))
  printf 'outside file %d\n' "$n" >"$dir/outside/$n"
  rm -f "$dir/second/$1"
  ln -s "$dir/outside/$n" "$dir/second/$1"
  planted+=("$1")
}
for file in $written; do
  plant "$file.tmp"
  case $file in
    */highscores/*|*/config_user.cfg.xml) plant "$file" ;;
  esac
done
run second continue_click_town.txt

for ((i = 1; i <= n; i++)); do
  [ "$(cat "$dir/outside/$i")" = "outside file $i" ] || { echo "outside file $i was written through a link"; exit 1; }
done
[ "$(ls "$dir/outside" | wc -l)" -eq "$n" ] || { echo "a file was made outside the user folder"; ls "$dir/outside"; exit 1; }
for name in "${planted[@]}"; do
  case $name in
    *.tmp) continue ;;
  esac
  if [ -L "$dir/second/$name" ] || [ ! -f "$dir/second/$name" ]; then
    echo "$name still is a link (or nothing) after the start"; ls -l "$dir/second/$name" || true; exit 1
  fi
done
# The continued game was saved again, in the user folder.
cmp -s "$dir/first/data/Tarvik/Vorlane/tansyworks/profiles/0/game.sav" \
       "$dir/second/data/Tarvik/Vorlane/tansyworks/profiles/0/game.sav" &&
  { echo "the continued town's close did not save it"; exit 1; }
echo "links in the user folder: ok (${#planted[@]} links)"
