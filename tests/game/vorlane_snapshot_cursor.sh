#!/usr/bin/env bash
# A first start on the step clock whose script takes two snapshots of the
# character wizard with the pointer at two places of the dark town under its
# panels: the snapshots are the frames presented, so each carries the
# game's cursor where the pointer rests, and below the skyline (above it
# a cloud drifts) they differ there and nowhere else.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 is needed to read the pictures"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/cursor.txt" <<SCRIPT
1 wait wizard 30
+1 move 40 740
+3 snapshot $dir/left.png
+1 move 300 740
+3 snapshot $dir/right.png
+1 close
SCRIPT
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --no-logos --step-clock 50 --input "$dir/cursor.txt" 2>&1); then
  echo "vorlane failed:"; echo "$out"; exit 1
fi
python3 - "$here" "$dir/left.png" "$dir/right.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import read_png
(w, h, bpp, a), (_, _, bpp2, b) = read_png(sys.argv[2]), read_png(sys.argv[3])
# The cursor's save area: 128 x 128 at most, centred on the pointer.
def near(x, y, px, py):
    return abs(x - px) <= 64 and abs(y - py) <= 64
left = right = 0
stray = []
for y in range(600, h):
    for x in range(w):
        if a[y][x * bpp:x * bpp + 3] == b[y][x * bpp2:x * bpp2 + 3]:
            continue
        if near(x, y, 40, 740):
            left += 1
        elif near(x, y, 300, 740):
            right += 1
        else:
            stray.append((x, y))
if stray:
    print("the snapshots differ away from the pointer, first at %d,%d" % stray[0])
if not left or not right:
    print("no cursor in the snapshots: %d pixels differ at the first place, %d at the second" % (left, right))
sys.exit(1 if stray or not left or not right else 0)
PY
