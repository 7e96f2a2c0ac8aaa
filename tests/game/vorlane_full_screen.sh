#!/usr/bin/env bash
# Full screen in a real window on a virtual X server larger than the game
# and without a window manager: the window covers the screen, the frames
# fill it scaled (1.25 times on 1280 x 1024, with black bands above and
# below), and a real click lands where the picture shows what it clicks:
# in the character wizard of a first start (whose faculty is drawn by
# chance among its four plates), a click on the diplomacy's plate selects
# it, and then one on the magic academy's.  Skipped (status 77) where xvfb-run, xdotool, xwd or
# python3 is missing.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xwd python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
dir=$(mktemp -d)
# A second try, should a file still land while the first one runs.
trap 'rm -rf "$dir" 2>/dev/null || { sleep 1; rm -rf "$dir"; }' EXIT
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The player's options ask for full screen.
options="$XDG_DATA_HOME/Tarvik/Vorlane/tansyworks/config"
mkdir -p "$options"
printf '<?xml version="1.0" encoding="windows-1251"?>\n<root>\n  <options full_screen="1"/>\n</root>\n' \
  >"$options/config_user.cfg.xml"
export VORLANE_BACKEND=sdl SDL_AUDIODRIVER=dummy
# The system's D-Bus library, which SDL loads, leaves blocks behind whose
# stacks cannot be walked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cat >"$dir/session.sh" <<'SESSION'
set -u
exe=$1 dir=$2 pixels=$3
cd "$(dirname "$exe")"
"$exe" --no-logos >"$dir/out.txt" 2>&1 &
pid=$!
# A point of the 1024 x 768 picture where the screen shows it.
screen() { echo "$(( $1 * 5 / 4 )),$(( 32 + $2 * 5 / 4 ))"; }
colour() { xwd -root -silent >"$dir/screen.xwd" && python3 "$pixels" "$dir/screen.xwd" "$(screen "$1" "$2")" | cut -d' ' -f2; }
# Orange: the selected faculty's plate; brown: the other one.
orange() { local c=$1; [ $((0x${c:0:2})) -gt 130 ] && [ $((0x${c:2:2})) -gt 70 ] && [ $((0x${c:2:2})) -lt 130 ] && [ $((0x${c:4:2})) -lt 70 ]; }
brown() { local c=$1; [ $((0x${c:0:2})) -lt 130 ] && [ $((0x${c:0:2})) -gt $((0x${c:4:2})) ]; }
# Clicks a faculty's plate where the screen shows it, moves the pointer off
# the plates (into the band below the picture) and checks that the plate
# shows selected and the other one not.
choose() {
  local name=$1 y=$2 other=$3 other_y=$4 chosen left
  xdotool mousemove $(screen 300 "$y" | tr , ' ') click 1
  sleep 0.5
  xdotool mousemove 640 1010
  sleep 1
  chosen=$(colour 300 "$y")
  left=$(colour 300 "$other_y")
  orange "$chosen" || { echo "the clicked $name plate is #$chosen, not selected"; status=1; }
  brown "$left" || { echo "the $other plate is #$left, still selected"; status=1; }
}
status=1
for _ in $(seq 1 1200); do
  kill -0 "$pid" 2>/dev/null || break
  # The wizard starts on any of the four plates.
  shown=
  for y in 200 320 420 520; do
    c=$(colour 300 "$y" 2>/dev/null || true)
    if [ -n "$c" ] && orange "$c"; then shown=$y; break; fi
  done
  if [ -n "$shown" ]; then status=0; break; fi
  sleep 0.1
done
if [ "$status" != 0 ]; then
  echo "the wizard's faculty plates never showed where the screen shows them (last #${c:-none})"
else
  size=$(xwd -name Vorlane -silent >"$dir/window.xwd" && python3 "$pixels" "$dir/window.xwd" size)
  [ "$size" = 1280x1024 ] || { echo "the full-screen window is $size, not the screen's 1280x1024"; status=1; }
  choose diplomacy 320 "magic academy's" 200
  choose "magic academy's" 200 diplomacy 320
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid"
[ "$status" = 0 ] || cat "$dir/out.txt"
exit "$status"
SESSION

timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$dir/session.sh" "$exe" "$dir" "$here/xwd_pixels.py"
