#!/usr/bin/env bash
# vorlane in design mode on the step clock: the atelier's design buttons
# export the hero's picture as a layered PSD file and as PNG pictures of
# its parts, the wonder shop's button the home's pictures, all below
# "exported/" in the user data folder (tests/game/input/design_exports.txt
# plays the clicks).
set -euo pipefail
source "$(dirname "$0")/design_mode_run.sh"
design_mode_run "$1" design_exports.txt
fail() { echo "$1"; find "$dir/home/data" -print; exit 1; }
exported=$(find "$dir/home/data" -type d -name exported | head -n 1)
[ -n "$exported" ] || fail "nothing was exported below the user data folder"
[ ! -e "$dir/exported" ] || fail "an export went beside the executable"
# The hero's picture: one PSD file named after its set, and PNG pictures of
# its parts in a folder of that set.
psds=("$exported"/*.psd)
[ "${#psds[@]}" -eq 1 ] && [ -f "${psds[0]}" ] || fail "no single PSD file in $exported"
set_name=$(basename "${psds[0]}" .psd)
[ "$(head -c 4 "${psds[0]}")" = "8BPS" ] || fail "${psds[0]} is not a PSD file"
# The root group carries the set's name; every part has a variant group "1".
grep -q -a "$set_name" "${psds[0]}" || fail "the PSD file has no group $set_name"
grep -q -a "contour" "${psds[0]}" || fail "the PSD file has no contour layer"
hero_pngs=$(find "$exported/hero/$set_name" -name '*_1.png' | wc -l)
[ "$hero_pngs" -gt 0 ] || fail "no PNG picture of the hero's parts in $exported/hero/$set_name"
for png in "$exported"/hero/"$set_name"/*.png; do
  [ "$(head -c 4 "$png" | tail -c 3)" = "PNG" ] || fail "$png is not a PNG file"
done
# The home's pictures go to their sets' folders: the room's sofas to the
# home's, the kitchen's alchemy table to the kitchen's.
for part in home/divan_1 kitchen/alchim_1; do
  [ -f "$exported/furniture/$part.png" ] || fail "the furniture export has no $part.png"
done
echo "exported: $(find "$exported" -type f | wc -l) files below $exported"
