# Sourced by the scripted runs that check a screenshot's pixels:
# `check_points PNG` reads lines "X,Y R G B WHAT" from its input, each of R,
# G and B a "min-max" range, and names every point whose colour falls
# outside them; it fails when any does.
check_points() {
  local png=$1 point r g b what colour value i range v lo hi fails=0
  while read -r point r g b what; do
    colour=$(python3 "$(dirname "${BASH_SOURCE[0]}")/png_pixels.py" "$png" "$point" | cut -d' ' -f2)
    value=(0x${colour:0:2} 0x${colour:2:2} 0x${colour:4:2})
    i=0
    for range in "$r" "$g" "$b"; do
      v=$((value[i])); lo=${range%-*}; hi=${range#*-}
      if [ "$v" -lt "$lo" ] || [ "$v" -gt "$hi" ]; then
        echo "$what at $point is #$colour"; fails=1; break
      fi
      i=$((i + 1))
    done
  done
  [ "$fails" -eq 0 ]
}
