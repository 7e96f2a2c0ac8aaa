#!/usr/bin/env bash
# Headless starts of the game itself on a fresh user folder, run from the
# executable's folder as a player would start it, on the step clock:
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
#   town_by_name       a script with no frame number: the town, the fountain
#                      clicked by its object name and its dialog, the HUD's
#                      Menu and the in-game menu's Continue by their layout
#                      nodes, the close; two such runs save the same bytes.
#   town_walk          a click on the college sends the new hero from his
#                      door along the roads to its way point; the frame
#                      on his way and the one at his stand differ.
#   same_runs          three runs of the same first start on the step clock
#                      present the same frames (their frame hashes) and save
#                      the same bytes.
#   record_play        the same run recorded into a demo and played back on
#                      a fresh folder presents the recording's frames and
#                      reaches the recorded close, which saves the same
#                      bytes; a recording ended by the main menu's Exit
#                      replays to its end; a demo that cannot be read, or is cut short,
#                      fails, and one with a changed byte fails or shows
#                      other frames.
#   second_start       two runs under their own runtime folders both finish;
#                      a start beside a running game under the same one says
#                      the game is already running and exits non-zero.
#   failing_script     a wait that never holds ends the run with status 1,
#                      names the script's line and leaves the frame beside
#                      the output.
#   frame_png          --frame-png writes the frame of a given update (the
#                      next presented one when that update presented none)
#                      and fails when no frame reached it.
# No run writes anything into the executable's config folder.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
mode=$2
inputs=$(cd "$(dirname "$0")" && pwd)/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The scripts run from a copy, so a failing run leaves its frame there, not
# in the source tree.
cp -r "$inputs" "$dir/input"
inputs=$dir/input
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
user="$dir/data/Tarvik/Vorlane/tansyworks/profiles/0"
profile=Tarvik/Vorlane/tansyworks/profiles/0

# Path, size and change time of the files in the executable's config folder.
listing() {
  if [ -d "$exe_dir/config" ]; then
    find "$exe_dir/config" -mindepth 1 -printf '%P %s %T@\n' | sort
  fi
}
before=$(listing)

# A run that does not end by itself is a failure, not a hang.
run() {
  if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --step-clock 100 "$@" 2>&1); then
    echo "vorlane $* failed:"; echo "$out"; exit 1
  fi
}
# A run on a folder of its own: fresh NAME ARGS...; its output in $dir/NAME.out.
fresh() {
  local name=$1; shift
  mkdir -p "$dir/$name"
  (cd "$exe_dir" && XDG_CONFIG_HOME="$dir/$name/config" XDG_DATA_HOME="$dir/$name/data" \
     XDG_RUNTIME_DIR="$dir/$name" timeout 300 "$exe" --headless --step-clock 100 "$@") >"$dir/$name.out" 2>&1
}
same_hashes() {
  [ -s "$dir/$1.hashes" ] || { echo "$1 wrote no frame hashes"; cat "$dir/$1.out"; exit 1; }
  if ! cmp -s "$dir/$1.hashes" "$dir/$2.hashes"; then
    echo "$1 and $2 presented different frames:"; diff "$dir/$1.hashes" "$dir/$2.hashes" | head -5; exit 1
  fi
}
same_saves() {
  for file in game.sav last_game_info.sav; do
    [ -s "$dir/$1/data/$profile/$file" ] || { echo "$1 saved no $file"; cat "$dir/$1.out"; exit 1; }
    cmp "$dir/$1/data/$profile/$file" "$dir/$2/data/$profile/$file" || { echo "$1 and $2 saved different ${file}s"; exit 1; }
  done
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
  run --frames 360 --input "$inputs/logos_then_town.txt"
  saved "the run with logos"
  ;;
town_by_name)
  for name in first second; do
    fresh $name --no-logos --frame-hashes "$dir/$name.hashes" --input "$inputs/town_fountain_menu.txt" ||
      { echo "the $name run failed:"; cat "$dir/$name.out"; exit 1; }
  done
  same_saves first second
  [ -s "$dir/first.hashes" ] || { echo "no frame hashes"; exit 1; }
  ;;
town_walk)
  # The town, the hero on his way (a frame of it), then at his stand.
  cat >"$dir/town_walk.txt" <<SCRIPT
tutorial off
1 wait wizard 30
+1 click root/gui/make_character/character/male
+1 click root/gui/make_character/next
+1 wait difficulty 10
+1 click root/gui/make_character/select_difficult_level/casual
# The story intro: a click in its first second ends it.
+1 wait intro 30
+1 click 512 384
+1 wait town 60
+1 click-object colledge
+1 wait herowalks 10
+20 snapshot $dir/walking.png
+1 wait herostands 60
+1 close
SCRIPT
  fresh walk --no-logos --input "$dir/town_walk.txt" --screenshot "$dir/standing.png" ||
    { echo "the walk failed:"; cat "$dir/walk.out"; exit 1; }
  [ -s "$dir/walking.png" ] && [ -s "$dir/standing.png" ] || { echo "no frames of the walk"; exit 1; }
  cmp -s "$dir/walking.png" "$dir/standing.png" && { echo "the hero did not move on the map"; exit 1; }
  ;;
same_runs)
  for name in first second third; do
    fresh $name --no-logos --frame-hashes "$dir/$name.hashes" --input "$inputs/town_fountain_menu.txt" ||
      { echo "the $name run failed:"; cat "$dir/$name.out"; exit 1; }
  done
  for name in second third; do
    same_hashes first $name
    same_saves first $name
  done
  ;;
record_play)
  # The recording runs with the tutorial, as a new game starts: the replay
  # has no script to turn it off.
  fresh recorded --no-logos --frame-hashes "$dir/recorded.hashes" --input "$inputs/tutorial_fountain_menu.txt" \
    -record "-demofile=$dir/town.dmo" || { echo "the recording failed:"; cat "$dir/recorded.out"; exit 1; }
  fresh played --no-logos --frame-hashes "$dir/played.hashes" -play "-demofile=$dir/town.dmo" ||
    { echo "the replay failed:"; cat "$dir/played.out"; exit 1; }
  # The replay presented the recording's frames and reached the recorded
  # close, which saved what the recording's did.
  same_hashes recorded played
  same_saves recorded played
  # Changed bytes among the recorded messages: the replay fails, or it
  # shows other frames from a named update on.  A single byte may fall on
  # a field that changes nothing seen (the low bits of a time), so a run of
  # sixteen in the middle is changed.  A replay that loses its way holds
  # where it is, as a viewer would see it: the frame limit, well past the
  # recording's frames, closes it.
  size=$(stat -c %s "$dir/town.dmo")
  cp "$dir/town.dmo" "$dir/changed.dmo"
  for at in $(seq $((size / 2)) $((size / 2 + 15))); do
    byte=$(od -An -tu1 -j "$at" -N1 "$dir/town.dmo" | tr -d ' ')
    printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of="$dir/changed.dmo" bs=1 seek="$at" conv=notrunc status=none
  done
  if fresh changed --no-logos --frames 400 --frame-hashes "$dir/changed.hashes" -play "-demofile=$dir/changed.dmo"; then
    if cmp -s "$dir/recorded.hashes" "$dir/changed.hashes"; then
      echo "a demo with a changed byte replayed as the recording"; exit 1
    fi
    { diff "$dir/recorded.hashes" "$dir/changed.hashes" || true; } | sed -n '2{s/^< \([0-9]*\) .*/the changed demo differs from update \1 on/p}'
  fi
  # A recording that the game ended itself (the main menu's Exit) replays
  # to where it ended, with status 0.
  fresh exited --no-logos --frame-hashes "$dir/exited.hashes" --input "$inputs/menu_exit_record.txt" \
    -record "-demofile=$dir/exit.dmo" || { echo "the recording ended by Exit failed:"; cat "$dir/exited.out"; exit 1; }
  fresh exitplay --no-logos --frame-hashes "$dir/exitplay.hashes" -play "-demofile=$dir/exit.dmo" ||
    { echo "the replay of a run ended by Exit failed:"; cat "$dir/exitplay.out"; exit 1; }
  same_hashes exited exitplay
  if fresh missing --no-logos -play "-demofile=$dir/missing.dmo"; then
    echo "a demo that is not there was played with status 0"; exit 1
  fi
  head -c 40 "$dir/town.dmo" >"$dir/cut.dmo"
  if fresh cut --no-logos --frames 30 -play "-demofile=$dir/cut.dmo"; then
    echo "a demo cut short was played with status 0"; cat "$dir/cut.out"; exit 1
  fi
  ;;
second_start)
  # Two starts at once under their own runtime folders.
  fresh one --no-logos --input "$inputs/new_game_town.txt" & first=$!
  fresh two --no-logos --input "$inputs/new_game_town.txt" & second=$!
  wait $first || { echo "the first of two runs failed:"; cat "$dir/one.out"; exit 1; }
  wait $second || { echo "the second of two runs failed:"; cat "$dir/two.out"; exit 1; }
  # A start beside a running game under the same runtime folder.
  printf '1 wait wizard 60\n+3000 close\n' >"$dir/long.txt"
  mkdir -p "$dir/shared"
  (cd "$exe_dir" && XDG_CONFIG_HOME="$dir/shared/config" XDG_DATA_HOME="$dir/shared/data" \
     XDG_RUNTIME_DIR="$dir/shared" timeout 300 "$exe" --headless --no-logos --input "$dir/long.txt") \
     >"$dir/running.out" 2>&1 & running=$!
  for _ in $(seq 1 600); do
    grep -q "Window title" "$dir/running.out" && break
    sleep 0.1
  done
  if (cd "$exe_dir" && XDG_CONFIG_HOME="$dir/shared/config" XDG_DATA_HOME="$dir/shared/data" \
        XDG_RUNTIME_DIR="$dir/shared" timeout 300 "$exe" --headless --no-logos --frames 5) >"$dir/beside.out" 2>&1; then
    echo "a start beside the running game ended with status 0"; cat "$dir/beside.out"; kill $running; exit 1
  fi
  grep -q "The game is already running" "$dir/beside.out" ||
    { echo "the second start did not say why it ended:"; cat "$dir/beside.out"; kill $running; exit 1; }
  kill $running 2>/dev/null || true
  wait $running 2>/dev/null || true
  ;;
failing_script)
  mkdir -p "$dir/shots"
  printf '# never\n1 wait gamemenu 2\n+1 close\n' >"$dir/never.txt"
  if fresh failing --no-logos --screenshot "$dir/shots/last.png" --input "$dir/never.txt"; then
    echo "a wait that never held ended with status 0"; exit 1
  fi
  grep -q "line 2, frame .*: waited 2 s of game time in vain: the in-game menu is not open" "$dir/failing.out" ||
    { echo "the failure does not name the line:"; cat "$dir/failing.out"; exit 1; }
  [ -s "$dir/shots/never.failed.png" ] || { echo "no frame beside the output"; ls -R "$dir/shots"; exit 1; }
  ;;
frame_png)
  # A few frames of the wizard, their hashes and the last one's screenshot;
  # then the frame of an update written as a PNG: the last update's is the
  # screenshot's picture, an earlier one another, an update no frame was
  # presented at gives the next presented one, and one past the end fails.
  printf 'tutorial off\n1 wait wizard 30\n+10 close\n' >"$dir/few.txt"
  fresh whole --no-logos --frame-hashes "$dir/whole.hashes" --input "$dir/few.txt" --screenshot "$dir/last.png" ||
    { echo "the run failed:"; cat "$dir/whole.out"; exit 1; }
  last=$(tail -1 "$dir/whole.hashes" | cut -d' ' -f1)
  # An earlier frame that differs from the last, after an update with none.
  read -r earlier before_it < <(awk -v last="$(tail -1 "$dir/whole.hashes" | cut -d' ' -f2)" \
    'NR > 1 && $2 != last && $1 > previous + 1 { print $1, $1 - 1; exit } { previous = $1 }' "$dir/whole.hashes")
  [ -n "$earlier" ] || { echo "no earlier frame to ask for:"; cat "$dir/whole.hashes"; exit 1; }
  for update in "$last" "$earlier" "$before_it"; do
    fresh "at_$update" --no-logos --input "$dir/few.txt" --frame-png "$update" "$dir/at_$update.png" ||
      { echo "the run for update $update failed:"; cat "$dir/at_$update.out"; exit 1; }
  done
  cmp "$dir/last.png" "$dir/at_$last.png" || { echo "the last update's frame is not the screenshot"; exit 1; }
  cmp -s "$dir/at_$earlier.png" "$dir/at_$last.png" && { echo "update $earlier gave the last frame"; exit 1; }
  cmp "$dir/at_$earlier.png" "$dir/at_$before_it.png" ||
    { echo "update $before_it, with no frame, did not give the next one (update $earlier)"; exit 1; }
  if fresh past --no-logos --input "$dir/few.txt" --frame-png $((last + 1000)) "$dir/past.png"; then
    echo "a frame never presented was asked for with status 0"; exit 1
  fi
  grep -q "No frame was presented at update $((last + 1000)) or later" "$dir/past.out" ||
    { echo "the run does not say the frame was never presented:"; cat "$dir/past.out"; exit 1; }
  [ ! -e "$dir/past.png" ] || { echo "a frame was written for an update never reached"; exit 1; }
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
