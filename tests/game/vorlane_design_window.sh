#!/usr/bin/env bash
# vorlane in design mode with the property window module beside it, on the
# step clock, reading its layouts from loose files as a designer sets it up
# (tests/game/input/design_window_*.txt): the window selects the ministry's
# map object and moves it, selects the ministry screen's exit button and
# moves it, the screen itself (by the layout editor's right click) and
# gives its fader a red colour, and the button's text spot and aligns it
# left; the options panel's title is edited in place; each edit shows in
# the next frame.  A first save writes the files
# with two of the moves, keeping the files it replaces as ".bak"; the
# second save must change only the lines of the later edits.  With
# "fresh" after the program, a fresh start in the folder the edit run left
# shows the moved building, the moved button, the red fader and the new
# title.  The saves also hold the sizes design mode writes back: the HUD's
# button bar and the pause menu take their pictures', a button the extent
# of its spots, the main menu's version label its text's; the hero's name
# below the bar's picture shows all the same, in the edit run and in the
# fresh start.  The edited title goes into the language document at the
# end.
# With "absent" after the program, the start goes on without the module,
# with nothing shown; with "spell", a spell's shape is recorded in the
# spells book (tests/game/input/design_spell_record.txt).
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/design_mode_run.sh"
source "$here/png_points.sh"
src=$(cd "$here/../.." && pwd)/data
bin=$(cd "$(dirname "$exe")" && pwd)

# The layouts as loose files: the archives of the layouts stay out.
loose() {
  local to=$1
  mkdir -p "$to"
  for pak in "$bin"/packages/*.pak; do
    case $(basename "$pak") in xml.pak|xml_en.pak) ;; *) ln -s "$pak" "$to/" ;; esac
  done
  cp -r "$src/xml" "$src/xml_en" "$src/language_id.xml" "$to/.."
  # A HUD button whose layout size is not its picture's: design mode
  # writes the size of its spots back.
  sed -i 's|<stat position="828; 6" dimensions="56; 48">|<stat position="828; 6" dimensions="10; 10">|' "$to/../xml/properties.xml"
  grep -q '<stat position="828; 6" dimensions="10; 10">' "$to/../xml/properties.xml"
  # The pause menu, whose layout takes its picture's size.
  sed -i 's|<game_menu position="332; 196" dimensions="360; 330">|<game_menu position="332; 196" dimensions="10; 10">|' "$to/../xml/properties.xml"
  grep -q '<game_menu position="332; 196" dimensions="10; 10">' "$to/../xml/properties.xml"
  # And the main menu's version label, which takes its text's size.
  sed -i 's|<version position="880; 740" dimensions="120; 16"|<version position="880; 740" dimensions="1; 1"|' "$to/../xml_en/properties_en.xml"
  grep -q '<version position="880; 740" dimensions="1; 1"' "$to/../xml_en/properties_en.xml"
}
# The saved "dimensions" of a node of the common layout.
saved_size() {
  python3 - "$1" "$2" <<'PY'
import re
import sys
# The layout files have attribute names that start with digits: not XML
# that a strict reader takes, so the tags are walked by hand.
text = open(sys.argv[1], encoding="cp1251").read()
text = re.sub(r"<!--.*?-->|<\?.*?\?>", "", text, flags=re.S)
path, found = [], "<none>"
for closing, name, attributes, empty in re.findall(r"<(/?)(\w+)([^>]*?)(/?)>", text, flags=re.S):
    if closing:
        path.pop()
        continue
    path.append(name)
    if "/".join(path) == sys.argv[2]:
        size = re.search(r'\bdimensions="([^"]*)"', attributes)
        found = size.group(1) if size else "<none>"
    if empty:
        path.pop()
print(found)
PY
}
if [ "${2:-}" = absent ]; then
  design_mode_run "$exe" design_window_absent.txt
  exit 0
fi
# With "spell": a spell's shape recorded in the spells book is saved as the
# spell's mask beside the level's data.
if [ "${2:-}" = spell ]; then
  KEEP_RUN=1 design_mode_run "$exe" design_spell_record.txt
  trap 'rm -rf "$dir"' EXIT
  mask=$dir/data/game/levels/main/spells/global/home_mask.png
  if [ ! -f "$mask" ] || [ "$(head -c 4 "$mask" | od -An -c | tr -d ' ')" != '211PNG' ]; then
    echo "the recorded spell's mask was not saved as $mask:"; ls -R "$dir/data" 2>&1 | head -20; exit 1
  fi
  exit 0
fi

# The edit run's folder, which the fresh start ("fresh") reads afterwards.
saved=$bin/design_window.saved
# With "fresh": the next start, by a new player, reads the saved files.
if [ "${2:-}" = fresh ]; then
  [ -d "$saved" ] || { echo "no saved run in $saved: vorlane.design_window runs first"; exit 1; }
  trap 'rm -rf "$saved"' EXIT
  fresh_home=$saved/fresh_home
  rm -rf "$fresh_home"
  mkdir -p "$fresh_home"
  export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$fresh_home/config" XDG_DATA_HOME="$fresh_home/data" XDG_RUNTIME_DIR="$fresh_home"
  if ! out=$(cd "$saved" && timeout 300 ./vorlane --headless --no-logos --step-clock 10 --input "$saved/input/design_window_fresh.txt" 2>&1); then
    echo "vorlane design_window_fresh.txt failed:"; echo "$out"; exit 1
  fi
  if grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$out"; then
    echo "$out"; exit 1
  fi
  check_points "$saved/design_window_fresh.png" <<<"960,740 140-255 0-120 0-120 the town behind the red fader
16,660 200-255 200-255 150-230 the hero's name under the saved layout"
  cp "$saved"/design_window_fresh.png "$bin"/
  exit 0
fi

rm -rf "$saved"
# The designer edits texts in place too.
KEEP_RUN=1 DESIGN_PACKAGES=loose DESIGN_MODE_DEBUG='can_edit_text="true"' design_mode_run "$exe" design_window_edit.txt window
edited=$dir
# Kept for the fresh start only when every check below holds.
trap 'rm -rf "$edited"' EXIT
# The lines the second save changed, each file against the one it replaced.
changed() {
  diff "$edited/$1.bak" "$edited/$1" | grep '^[<>]' || true
}
expect_changes() {
  local file=$1 changes; shift
  changes=$(changed "$file")
  if [ "$(grep -c . <<<"$changes")" != $((2 * $#)) ]; then
    echo "the second save changed other lines of $file than the edited ones:"; echo "$changes"; exit 1
  fi
  for line in "$@"; do
    grep '^>' <<<"$changes" | grep -qF "$line" || { echo "$file: no new line $line:"; echo "$changes"; exit 1; }
  done
}
expect_changes xml/levels/main.xml 'position="400; 300"'
expect_changes xml/properties.xml 'fader_color="200; 0; 0; 150"' 'position="100; 614"' 'h_align="left"'
# The button bar and the pause menu took their pictures' sizes, and the
# button its spots' size.
for node_size in "root/gui/interface/menu_and_buttons 1024; 64" "root/gui/interface/menu_and_buttons/stat 56; 48" \
  "root/gui/game_menu 360; 330"; do
  node=${node_size%% *}
  size=$(saved_size "$edited/xml/properties.xml" "$node")
  [ "$size" = "${node_size#* }" ] || { echo "$node was saved with the size $size, not ${node_size#* }"; exit 1; }
done
version=$(saved_size "$edited/xml_en/properties_en.xml" root/gui/main_menu/version)
if ! [[ $version =~ ^([0-9]+)\;\ ([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -lt 20 ] || [ "${BASH_REMATCH[2]}" -lt 8 ]; then
  echo "the version label's layout was saved with the size $version, not its text's"; exit 1
fi
# The options panel's title edited in place went into the language
# document when the game ended, and no other text changed (the document is
# written anew, in its own layout).
text_changes=$(python3 - "$src/xml_en/en.xml" "$edited/xml_en/en.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
def texts(path):
    found = {}
    def walk(node, at):
        for key, value in node.attrib.items():
            found[at + "/@" + key] = value
        seen = {}
        for child in node:
            seen[child.tag] = seen.get(child.tag, 0) + 1
            walk(child, at + "/" + child.tag + "[" + str(seen[child.tag]) + "]")
    walk(ET.parse(path).getroot(), "root")
    return found
before, after = texts(sys.argv[1]), texts(sys.argv[2])
for key in sorted(set(before) | set(after)):
    if before.get(key) != after.get(key):
        print(key, repr(before.get(key)), "->", repr(after.get(key)))
PY
)
if [ "$text_changes" != "root/screens[1]/options[1]/@title 'Options' -> 'Settings'" ]; then
  echo "the language document does not hold only the title edited in place:"; echo "$text_changes" | head -20; exit 1
fi
# The red fader over the town, right of the screen's window.
check_points "$edited/design_window_colour.png" <<<"960,740 140-255 0-120 0-120 the town behind the red fader"
# The hero's name at the bottom left, below the bar's picture whose size
# the bar took: the stem of its "U".
check_points "$edited/design_window_open.png" <<<"16,660 200-255 200-255 150-230 the hero's name"

trap - EXIT
mv "$edited" "$saved"
