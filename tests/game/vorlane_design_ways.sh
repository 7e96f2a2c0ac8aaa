#!/usr/bin/env bash
# vorlane in design mode on the step clock: W puts the way-point editor over
# the town, a drag moves a way point, and the hero's next walk follows the
# moved point (tests/game/input/design_ways.txt says what must hold).  The
# program runs from a folder of its own with the design-mode configuration,
# so the property files it writes back reach no other run.
set -euo pipefail
exe=$1
inputs=$(cd "$(dirname "$0")" && pwd)/input
bin=$(cd "$(dirname "$exe")" && pwd)
dir=$(mktemp -d "$bin/design_ways.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp -r "$inputs" "$dir/input"
ln "$exe" "$dir/vorlane" 2>/dev/null || cp "$exe" "$dir/vorlane"
ln -s "$bin/packages" "$dir/packages"
mkdir -p "$dir/config" "$dir/home"
cat >"$dir/config/config.cfg.xml" <<'XML'
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app dt="0.01" dt_fixed="true" mouse_hover_time="-1" save_window_pos="false"/>
  <debug show_logo="false" design_mode="true" pause_on_lost_focus="false"/>
</root>
XML
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" XDG_RUNTIME_DIR="$dir/home"
if ! out=$(cd "$dir" && timeout 300 ./vorlane --headless --no-logos --step-clock 10 --input "$dir/input/design_ways.txt" 2>&1); then
  echo "vorlane design_ways.txt failed:"; echo "$out"; exit 1
fi
if grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$out"; then
  echo "$out"; exit 1
fi
