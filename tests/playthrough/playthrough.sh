#!/usr/bin/env bash
# The sample game played through in the real executable, on the step clock,
# from the executable's folder as a player starts it, on fresh user folders:
#   run 1 (run1.txt, with the logos) from a fresh install to day 3, the
#   save and exit, Continue and the close, in under 230 s of game time;
#   run 2 (run2.txt) on run 1's folder, twice on copies of it: the same
#   frame hashes and byte-equal saved files both times.
# Each run is recorded (-record beside --input, an absolute -demofile);
# both demos, played back in order on a fresh folder with -play, present
# the recorded frames line for line and save the same files byte for byte.
# Two runs that present different frames name the first differing update,
# and each is started again to it and leaves that frame as a PNG.
# savecheck's text of the saved files after each run equals the expected
# text beside the scripts (run1.expected, run2.expected), and so does its
# text when it is run elsewhere and given the saves' folder.  The runs' logs
# name no text key, image, animation or sound that fell back and no failed
# save, and nothing but the log is written beside the executable.
# Usage: EXE SAVECHECK
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
savecheck=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The scripts run from a copy, so a failing run leaves its frame there.
mkdir "$dir/input"
cp "$here"/run1.txt "$here"/run2.txt "$dir/input/"
export VORLANE_BACKEND=headless
profiles=Tarvik/Vorlane/tansyworks/profiles

# The game runs from an installation of its own in the scratch folder (the
# executable and its packages linked, its config copied), so its log and
# the log's settings are the run's own: the settings raise the channel of
# content that falls back, and warnings and errors.
game=$dir/game
source "$here/../game/game_copy.sh"
copy_game "$exe" "$game"
printf '[!] +* [*] e +* w +* [fallback] +*\n' >"$game/vorlane.log.ini"
exe=$game/vorlane
exe_dir=$game

# Everything in the installation but its log, with sizes and times.
listing() {
  find "$exe_dir" -mindepth 1 ! -name 'vorlane.log' ! -name 'vorlane.prev.log' -printf '%P %s %T@\n' | sort
}
before=$(listing)

# start FOLDER NAME ARGS...: one start on the user folders under FOLDER,
# its output in $dir/NAME.out, its frame hashes in $dir/NAME.hashes.
start() {
  local folder=$1 name=$2; shift 2
  mkdir -p "$folder"
  # What a rerun of this start needs: the folder as it was, the options.
  cp -r "$folder" "$dir/$name.before"
  printf '%s\0' "$@" >"$dir/$name.args"
  if ! (cd "$exe_dir" && XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$folder" \
        timeout 600 "$exe" --headless --step-clock 100 --frame-hashes "$dir/$name.hashes" "$@") >"$dir/$name.out" 2>&1; then
    echo "vorlane $name failed:"; cat "$dir/$name.out"; cat "$exe_dir/vorlane.log"; exit 1
  fi
  cp "$exe_dir/vorlane.log" "$dir/$name.log"
  [ -s "$dir/$name.hashes" ] || { echo "$name wrote no frame hashes"; cat "$dir/$name.out"; exit 1; }
}
# check FOLDER EXPECTED: savecheck's text of the folder is the expected one.
check() {
  if ! (cd "$exe_dir" && XDG_DATA_HOME="$1/data" "$savecheck" "$exe_dir") >"$dir/check.txt" 2>&1; then
    echo "savecheck failed on $1:"; cat "$dir/check.txt"; exit 1
  fi
  if ! diff -u "$here/$2" "$dir/check.txt"; then
    echo "the saved files differ from $2"; exit 1
  fi
  # The same saves named as a folder, from anywhere and without the
  # environment: the data folder, and the game's user folder in it.
  local saves
  for saves in "$1/data" "$1/data/Tarvik/Vorlane/tansyworks/"; do
    if ! (cd / && env -u XDG_DATA_HOME "$savecheck" "$saves") >"$dir/check_folder.txt" 2>&1 ||
       ! diff -u "$dir/check.txt" "$dir/check_folder.txt"; then
      echo "savecheck $saves from / differs:"; cat "$dir/check_folder.txt"; exit 1
    fi
  done
}
# frame_of NAME UPDATE: NAME's start again on its folder as it was (a
# recording into a demo of its own), its frame of UPDATE left as a PNG in
# $frames, a folder of its own that outlives the test.
frame_of() {
  local name=$1 update=$2 arg args=() png
  local -a given
  mapfile -d '' given <"$dir/$name.args"
  for arg in "${given[@]}"; do
    case $arg in -demofile=*) [[ " ${given[*]} " == *" -record "* ]] && arg="-demofile=$dir/again.dmo" ;; esac
    args+=("$arg")
  done
  rm -rf "$dir/again"
  cp -r "$dir/$name.before" "$dir/again"
  png=$frames/$name.update_$update.png
  (cd "$exe_dir" && XDG_CONFIG_HOME="$dir/again/config" XDG_DATA_HOME="$dir/again/data" XDG_RUNTIME_DIR="$dir/again" \
     timeout 600 "$exe" --headless --step-clock 100 --frame-hashes "$dir/$name.again.hashes" \
       --frame-png "$update" "$png" "${args[@]}") >"$dir/$name.again.out" 2>&1 || true
  if [ -s "$png" ]; then
    echo "$name's frame of update $update: $png"
  else
    echo "$name run again wrote no frame of update $update:"; tail -5 "$dir/$name.again.out"
  fi
  cmp -s "$dir/$name.hashes" "$dir/$name.again.hashes" || echo "$name run again presented other frames than before"
}
# same_hashes A B: A and B presented the same frames; else the first line
# that differs names each side's update there ("none" past a side's end),
# and both frames are written as PNG.
same_hashes() {
  if ! cmp -s "$dir/$1.hashes" "$dir/$2.hashes"; then
    echo "$1 and $2 presented different frames:"
    local line update_a update_b
    read -r line update_a update_b < <(awk 'NR == FNR { update[FNR] = $1; seen[FNR] = $0; n = FNR; next }
      { m = FNR }
      $0 != seen[FNR] { print FNR, (FNR <= n ? update[FNR] : "none"), $1; found = 1; exit }
      END { if (!found) print m + 1, update[m + 1], "none" }' "$dir/$1.hashes" "$dir/$2.hashes")
    echo "the first differing update is $update_a in $1 and $update_b in $2 (frame $line)"
    { diff "$dir/$1.hashes" "$dir/$2.hashes" || true; } | head -5
    frames=$(mktemp -d "${TMPDIR:-/tmp}/playthrough_frames.XXXXXX")
    [ "$update_a" = none ] || frame_of "$1" "$update_a"
    [ "$update_b" = none ] || frame_of "$2" "$update_b"
    exit 1
  fi
}
same_saves() {
  if ! diff -r "$1/data/$profiles" "$2/data/$profiles"; then
    echo "$1 and $2 saved different files"; exit 1
  fi
}
# The run's log names no content that fell back and no save that failed.
clean_log() {
  if grep "falls back:" "$dir/$1.log"; then
    echo "$1 met content that falls back"; exit 1
  fi
  if grep -i "save.*fail\|cannot be saved\|could not save\|not saved" "$dir/$1.log"; then
    echo "$1 logged a failed save"; exit 1
  fi
}

# Run 1 with the logos, recorded.
start "$dir/one" run1 --input "$dir/input/run1.txt" -record "-demofile=$dir/run1.dmo"
# Its three days last under 230 s of game time: the last presented
# frame's update, at 10 ms an update, comes before the 23000th.
last_update=$(tail -n 1 "$dir/run1.hashes" | cut -d ' ' -f 1)
if [ "$last_update" -ge 23000 ]; then
  echo "run 1 lasted $((last_update / 100)) s of game time, not under 230 s"; exit 1
fi
clean_log run1
check "$dir/one" run1.expected
cp -r "$dir/one" "$dir/one_after_run1"

# Run 2, twice, on copies of run 1's folder; the first recorded.
cp -r "$dir/one" "$dir/two_a"
cp -r "$dir/one" "$dir/two_b"
start "$dir/two_a" run2a --no-logos --input "$dir/input/run2.txt" -record "-demofile=$dir/run2.dmo"
start "$dir/two_b" run2b --no-logos --input "$dir/input/run2.txt"
clean_log run2a
same_hashes run2a run2b
same_saves "$dir/two_a" "$dir/two_b"
check "$dir/two_a" run2.expected

# Both demos played back in order on a fresh folder.
start "$dir/play" play1 -play "-demofile=$dir/run1.dmo"
same_hashes run1 play1
same_saves "$dir/one_after_run1" "$dir/play"
start "$dir/play" play2 --no-logos -play "-demofile=$dir/run2.dmo"
same_hashes run2a play2
same_saves "$dir/two_a" "$dir/play"

after=$(listing)
if [ "$before" != "$after" ]; then
  echo "the runs wrote beside the executable:"; diff <(echo "$before") <(echo "$after"); exit 1
fi
