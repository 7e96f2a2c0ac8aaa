#!/usr/bin/env bash
# The two full-screen a3d scenes on the 3D road against the 2D road: the
# story intro's first page (a new game's first start), the loading screen
# that follows it, and the credits' stage (the main menu's Credits on the
# next start, the stage the final screen stands its winners on). Each
# scene's picture is drawn at its own size and lands pixel for pixel on
# either road: no line along the screen's edges, no blurred step. The talker that bobs and the sun that
# drifts stand between pixels, which the filtered road blends and the
# other does not: they are left out. Usage: EXE PNGCOMPARE
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
compare=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless XDG_RUNTIME_DIR="$dir"
for road in 2d 3d; do
  extra=()
  [ "$road" = 3d ] && extra=(--3d)
  cat > "$dir/first.txt" <<EOF
tutorial off
1 wait wizard 30
+1 click root/gui/make_character/select_faculty/buttons/positions/magic_academy
+1 click root/gui/make_character/character/male
+1 click root/gui/make_character/next
+1 wait difficulty 10
+1 click root/gui/make_character/select_difficult_level/casual
+1 wait intro
+40 snapshot $dir/$road-intro.png
+1 click 512 384
+1 click 512 384
+1 snapshot $dir/$road-loading.png
+1 close
EOF
  cat > "$dir/second.txt" <<EOF
1 wait mainmenu 30
+1 click root/gui/main_menu/credits
+1 wait credits 5
+20 snapshot $dir/$road-credits.png
+1 close
EOF
  export XDG_CONFIG_HOME="$dir/$road/config" XDG_DATA_HOME="$dir/$road/data"
  for script in first second; do
    if ! out=$(cd "$(dirname "$exe")" && "$exe" --headless --no-logos --step-clock 50 "${extra[@]}" \
               --input "$dir/$script.txt" 2>&1); then
      echo "the $road run of $script.txt failed:"; echo "$out"; exit 1
    fi
  done
done
# The talker (40,494, 160 x 246) and the sun's ring (592,222, 116 x 96).
"$compare" "$dir/2d-intro.png" "$dir/3d-intro.png" --tolerance 8 --mask 36,490,168,254 --mask 588,214,124,110
# The loading screen after it: the bar's frame at its own size; the ring
# turns, and the bar inside the frame stretches as the load goes on.
"$compare" "$dir/2d-loading.png" "$dir/3d-loading.png" --tolerance 8 --mask 476,522,72,72 --mask 310,618,404,20
"$compare" "$dir/2d-credits.png" "$dir/3d-credits.png" --tolerance 8
