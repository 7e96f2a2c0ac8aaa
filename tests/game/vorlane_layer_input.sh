#!/usr/bin/env bash
# Headless runs of vorlane with scripted input on a fresh user folder.  From
# the sample screen: the pointer resting on the about button shows its
# tooltip, the hand cursor shows over Close, a click on it ends the run
# (well before the frame limit), and the user configuration is left under
# the user folder.  From the start: a key press skips the logos.
set -euo pipefail
exe=$1
inputs=$(dirname "$0")/input
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The scripts run from a copy, so a failing run leaves its frame there, not
# in the source tree.
cp -r "$inputs" "$dir/input"
inputs=$dir/input
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
run() {
  if ! out=$(cd "$(dirname "$exe")" && "$exe" --headless --sample-screens "$@" 2>&1); then
    echo "vorlane $* failed:"; echo "$out"; exit 1
  fi
}
run --no-logos --frames 500 --input "$inputs/hover_and_close.txt"
grep -q "Closed from the sample screen" <<<"$out" || { echo "Close did not end the run:"; echo "$out"; exit 1; }
config="$dir/data/Tarvik/Vorlane/tansyworks/config/config_user.cfg.xml"
[ -s "$config" ] || { echo "no user configuration at $config"; ls -R "$dir"; exit 1; }
grep -q "<" "$config" || { echo "the user configuration is not XML"; cat "$config"; exit 1; }

run --frames 20 --input "$inputs/skip_logos.txt"

# A script that does not read is refused before the window opens.
printf '5 jump 1 2\n' >"$dir/bad.txt"
if (cd "$(dirname "$exe")" && "$exe" --headless --sample-screens --input "$dir/bad.txt") >"$dir/bad.out" 2>&1; then
  echo "a bad script was run"; exit 1
fi
grep -q "is not valid: line 1" "$dir/bad.out" || { cat "$dir/bad.out"; exit 1; }
