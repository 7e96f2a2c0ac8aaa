#!/usr/bin/env bash
# Plays every input script of tests/game/input and the play-through's two
# scripts with two builds of the game, headless on the step clock, and
# compares their frame hashes line for line: a change that should show the
# same frames (a faster drawing path) shows none.  A script that continues
# another one's game (its name starts with the other's, or it is one of the
# known follow-ups) runs on a copy of the user folder the other one left.
# Each build needs its packages and config beside the executable.
#
# Usage: scripts/compare-frame-hashes.sh OLD_VORLANE NEW_VORLANE [SCRIPT...]
# JOBS=N runs N scripts at once (default 4).  Prints one line per script
# and ends with status 1 when any list differs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(readlink -f "$1")
new=$2
[ "$new" = - ] || new=$(readlink -f "$new")
shift 2
jobs=${JOBS:-4}
# WORK=DIR keeps the runs there (NEW_VORLANE "-" plays the old build alone).
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
inputs=$root/tests/game/input
export VORLANE_BACKEND=headless

if [ $# -gt 0 ]; then
  # A script named as its file ("town_fountain_menu.txt") or by its name.
  names=("${@%.txt}")
else
  names=()
  for f in "$inputs"/*.txt; do names+=("$(basename "$f" .txt)"); done
  names+=(playthrough_run1 playthrough_run2)
fi

# The script a script continues from, or nothing.
parent_of() {
  case $1 in
    beggar_day_2) echo beggar_day_1 ;;
    beggar_final) echo beggar_day_2 ;;
    continue_town | continue_click_town | menu_new_over_saved) echo new_game_town ;;
    wizard_closed_next) echo wizard_closed ;;
    playthrough_run2) echo playthrough_run1 ;;
    *)
      local best=
      for f in "$inputs"/*.txt; do
        local n
        n=$(basename "$f" .txt)
        if [ "$n" != "$1" ] && [[ $1 == "${n}_"* ]] && [ ${#n} -gt ${#best} ]; then best=$n; fi
      done
      echo "$best"
      ;;
  esac
}

script_of() {
  case $1 in
    playthrough_run1) echo "$root/tests/playthrough/run1.txt" ;;
    playthrough_run2) echo "$root/tests/playthrough/run2.txt" ;;
    *) echo "$inputs/$1.txt" ;;
  esac
}
for name in "${names[@]}"; do
  [ -f "$(script_of "$name")" ] || { echo "no input script $name: the names are those of $inputs/*.txt" >&2; exit 2; }
done

# play BUILD NAME FOLDER: the script's run on FOLDER (made from the parent's
# folder when it continues one), its hashes in FOLDER.hashes.
play() {
  local exe=$1 name=$2 tag=$3 folder=$work/$3/$2
  local parent
  parent=$(parent_of "$name")
  if [ -n "$parent" ]; then
    play "$exe" "$parent" "$tag" >/dev/null
    rm -rf "$folder"
    cp -r "$work/$tag/$parent" "$folder"
  else
    mkdir -p "$folder"
  fi
  [ -f "$folder.hashes" ] && return 0
  local logos=--no-logos
  case $name in playthrough_run1 | logos_* | skip_logos) logos= ;; esac
  mkdir -p "$folder/config" "$folder/data" "$folder/run" "$folder/out"
  (cd "$(dirname "$exe")" && XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$folder/run" \
    timeout 900 ./"$(basename "$exe")" --headless $logos --step-clock 100 --frame-hashes "$folder.hashes.part" \
    --input "$(script_of "$name")" --screenshot "$folder/out/last.png" >"$folder.out" 2>&1)
  echo $? >"$folder.status"
  mv "$folder.hashes.part" "$folder.hashes" 2>/dev/null || : >"$folder.hashes"
}

one() {
  local name=$1
  # Each script on its own folders, so the runs may go side by side.
  local tag=s_$name
  if [ "$new" = - ]; then
    play "$old" "$name" "old_$tag"
  else
    rm -rf "$work/old_$tag"
    play "$old" "$name" "old_$tag" &
  fi
  if [ "$new" = - ]; then
    echo "played    $name ($(wc -l <"$work/old_$tag/$name.hashes") frames)"
    return 0
  fi
  # A new build starts afresh, side by side with the old one, so that both
  # runs see the same hour (the game shows the host's date and time).
  rm -rf "$work/new_$tag"
  play "$new" "$name" "new_$tag" &
  wait
  local a=$work/old_$tag/$name.hashes b=$work/new_$tag/$name.hashes
  local lines
  lines=$(wc -l <"$a")
  if cmp -s "$a" "$b"; then
    echo "same      $name ($lines frames, status $(cat "$work/old_$tag/$name.status")/$(cat "$work/new_$tag/$name.status"))"
  else
    local first
    first=$(diff <(cat "$a") <(cat "$b") | head -2 | tr '\n' ' ')
    echo "DIFFERENT $name ($lines / $(wc -l <"$b") frames): $first"
  fi
}
export -f one play parent_of script_of
export old new work inputs root

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'one "$@"' _ {} | tee "$work/report"
! grep -q '^DIFFERENT' "$work/report"
