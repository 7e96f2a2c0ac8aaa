#!/usr/bin/env bash
# Headless runs of vorlane's default start, the sample game, on a fresh user
# folder.  One way a run:
#   screenshot  the last frame shows the game screen: the sample picture
#               with the badge and the Close button, and the dialog's first
#               balloon over it
#   quit        scripted: the dialog is clicked through, Close asks, "no"
#               keeps playing, Close and "yes" end the run with status 0
#   window      scripted: the hand cursor over the badge; the window's close
#               asks the same way, "no" keeps playing, "yes" ends the run
set -euo pipefail
exe=$1
mode=$2
here=$(dirname "$0")
source "$here/png_points.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
inputs=$here/input
# The scripts run from a copy, so a failing run leaves its frame there, not
# in the source tree.
cp -r "$inputs" "$dir/input"
inputs=$dir/input
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
run() {
  if ! out=$(cd "$(dirname "$exe")" && "$exe" --headless --sample-game --no-logos "$@" 2>&1); then
    echo "vorlane $* failed:"; echo "$out"; exit 1
  fi
}
ended_by_yes() {
  grep -q "Left the sample game" <<<"$out" || { echo "\"yes\" did not end the run:"; echo "$out"; exit 1; }
}

case $mode in
screenshot)
  command -v python3 >/dev/null || { echo "python3 is needed to read the picture"; exit 77; }
  run --frames 40 --screenshot "$dir/game.png"
  # Each point: where, which channel bounds (R G B, each "min-max") and what.
  check_points "$dir/game.png" <<'POINTS' || exit 1
104,660 240-255 200-255 60-170 the badge's gold middle
60,620 0-140 100-180 0-110 the hill left of the badge
200,500 240-255 230-255 200-240 the balloon's paper
116,530 40-110 20-80 0-60 the balloon's left frame
415,530 40-110 20-80 0-60 the balloon's right frame
904,703 60-130 110-180 180-240 the Close button
200,300 120-230 150-230 160-250 the sky
POINTS
  ;;
quit)
  run --frames 700 --input "$inputs/dialog_close_no_yes.txt"
  ended_by_yes
  ;;
window)
  run --frames 100 --input "$inputs/badge_and_window_close.txt"
  ended_by_yes
  ;;
*)
  echo "unknown mode $mode"; exit 2
  ;;
esac
