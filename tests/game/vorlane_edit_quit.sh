#!/usr/bin/env bash
# vorlane with the layout editor and in-place text editing switched on in
# its application configuration: Ctrl+H starts editing on the sample screen
# and the run ends while editing; it must end cleanly (under the sanitizers
# of the test build, a use after free ends it with an error).  The program
# runs from a folder of its own, so the configuration written there reaches
# no other run.
set -euo pipefail
exe=$1
inputs=$(cd "$(dirname "$0")" && pwd)/input
bin=$(cd "$(dirname "$exe")" && pwd)
dir=$(mktemp -d "$bin/edit_quit.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The scripts run from a copy, so a failing run leaves its frame there, not
# in the source tree.
cp -r "$inputs" "$dir/input"
inputs=$dir/input
ln "$exe" "$dir/vorlane" 2>/dev/null || cp "$exe" "$dir/vorlane"
ln -s "$bin/packages" "$dir/packages"
mkdir -p "$dir/config" "$dir/home"
cat >"$dir/config/config.cfg.xml" <<'XML'
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app use_visual_property_holders="true"/>
  <debug can_edit_text="true"/>
</root>
XML
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" XDG_RUNTIME_DIR="$dir/home"
if ! out=$(cd "$dir" && ./vorlane --headless --sample-screens --no-logos --frames 40 --input "$inputs/edit_and_quit.txt" 2>&1); then
  echo "vorlane failed:"; echo "$out"; exit 1
fi
if grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$out"; then
  echo "$out"; exit 1
fi
# Without design mode the layouts and texts are only read.
if [ -e "$dir/xml" ] || [ -e "$dir/xml_en" ]; then
  echo "property or language files were written outside design mode"; exit 1
fi

# In design mode the same run writes them back beside the program (the text
# spots add their missing properties with their defaults).
cat >"$dir/config/config.cfg.xml" <<'XML'
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app use_visual_property_holders="true"/>
  <debug can_edit_text="true" design_mode="true"/>
</root>
XML
if ! out=$(cd "$dir" && ./vorlane --headless --sample-screens --no-logos --frames 40 --input "$inputs/edit_and_quit.txt" 2>&1); then
  echo "vorlane failed in design mode:"; echo "$out"; exit 1
fi
if grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$out"; then
  echo "$out"; exit 1
fi
for f in xml/properties.xml xml_en/properties_en.xml xml_en/en.xml; do
  if [ ! -s "$dir/$f" ]; then
    echo "design mode did not write $f"; exit 1
  fi
done
