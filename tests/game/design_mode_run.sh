# Sourced by the design-mode runs: `design_mode_run EXE SCRIPT [window]` plays
# the input script tests/game/input/SCRIPT in vorlane on the step clock, in
# design mode; with "window" the property window module goes beside the
# program and the layout editor is on.  The program runs from a folder of its own ($dir, removed
# at exit) with the design-mode configuration, so the property files it
# writes back reach no other run; its user folders are below $dir/home.
design_mode_run() {
  local exe=$1 script=$2 window=${3:-} inputs bin out holders=""
  inputs=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/input
  bin=$(cd "$(dirname "$exe")" && pwd)
  dir=$(mktemp -d "$bin/${script%.txt}.XXXXXX")
  [ -n "${KEEP_RUN:-}" ] || trap 'rm -rf "$dir"' EXIT
  cp -r "$inputs" "$dir/input"
  ln "$exe" "$dir/vorlane" 2>/dev/null || cp "$exe" "$dir/vorlane"
  if [ "${DESIGN_PACKAGES:-}" = loose ]; then
    loose "$dir/packages"
  else
    ln -s "$bin/packages" "$dir/packages"
  fi
  if [ "$window" = window ]; then
    cp "$bin/property_wnd.so" "$dir/property_wnd.so"
    holders=' use_visual_property_holders="true"'
  fi
  mkdir -p "$dir/config" "$dir/home"
  # DESIGN_MODE_DEBUG adds attributes to the debug settings.
  cat >"$dir/config/config.cfg.xml" <<XML
<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app dt="0.01" dt_fixed="true" mouse_hover_time="-1" save_window_pos="false"$holders/>
  <debug show_logo="false" design_mode="true" pause_on_lost_focus="false" ${DESIGN_MODE_DEBUG:-}/>
</root>
XML
  export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/home/config" XDG_DATA_HOME="$dir/home/data" XDG_RUNTIME_DIR="$dir/home"
  if ! out=$(cd "$dir" && timeout 300 ./vorlane --headless --no-logos --step-clock 10 --input "$dir/input/$script" 2>&1); then
    echo "vorlane $script failed:"; echo "$out"; exit 1
  fi
  if grep -q "ERROR: AddressSanitizer\|runtime error:" <<<"$out"; then
    echo "$out"; exit 1
  fi
  # The script's snapshots stay beside the executable, as the other scripted
  # runs leave theirs, for a person to look at.
  cp "$dir"/*.png "$bin"/ 2>/dev/null || true
}
