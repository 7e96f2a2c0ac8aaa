#!/usr/bin/env bash
# vorlane in design mode with the property window module beside it, on the
# step clock, reading its layouts from loose files as a designer sets it up:
# the window selects the ministry's map object, an edit of its position
# moves it at once, and the save rewrites the level's property file with
# that change and nothing else (against a run that saves without the edit);
# a fresh start shows the moved building.  With "absent" after the program,
# the start goes on without the module, with nothing shown
# (tests/game/input/design_window_*.txt).
set -euo pipefail
exe=$1
source "$(dirname "$0")/design_mode_run.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)/data
bin=$(cd "$(dirname "$exe")" && pwd)

# The layouts as loose files: the archives of the layouts stay out.
loose() {
  local to=$1
  mkdir -p "$to"
  for pak in "$bin"/packages/*.pak; do
    case $(basename "$pak") in xml.pak|xml_en.pak) ;; *) ln -s "$pak" "$to/" ;; esac
  done
  cp -r "$src/xml" "$src/xml_en" "$src/language_id.xml" "$to/.."
}
level=xml/levels/main.xml

if [ "${2:-}" = absent ]; then
  design_mode_run "$exe" design_window_absent.txt
  exit 0
fi

saved=$(mktemp -d)
trap 'rm -rf "$saved"' EXIT
KEEP_RUN=1 DESIGN_PACKAGES=loose design_mode_run "$exe" design_window_save.txt window
cp "$dir/$level" "$saved/unchanged.xml"
rm -rf "$dir"
KEEP_RUN=1 DESIGN_PACKAGES=loose design_mode_run "$exe" design_window_edit.txt window
edited=$dir
changes=$(diff "$saved/unchanged.xml" "$edited/$level" | grep '^[<>]' || true)
if [ "$(grep -c . <<<"$changes")" != 2 ] || ! grep -q '^> .*position="400; 300"' <<<"$changes"; then
  echo "the save wrote more or less than the moved position:"; echo "$changes"; exit 1
fi
# The next start, by a new player, reads the saved file.
fresh_home=$saved/home
mkdir -p "$fresh_home"
export XDG_CONFIG_HOME="$fresh_home/config" XDG_DATA_HOME="$fresh_home/data" XDG_RUNTIME_DIR="$fresh_home"
if ! out=$(cd "$edited" && timeout 300 ./vorlane --headless --no-logos --step-clock 10 --input "$edited/input/design_window_fresh.txt" 2>&1); then
  echo "vorlane design_window_fresh.txt failed:"; echo "$out"; rm -rf "$edited"; exit 1
fi
rm -rf "$edited"
