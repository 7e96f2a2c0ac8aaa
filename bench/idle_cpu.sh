#!/usr/bin/env bash
# The game left alone: the town, the main menu and the taverna's screen with
# a pie's tooltip up, each shown in a real window (SDL under Xvfb at
# 1024x768) and then left for a while (30 s, IDLE_SECONDS to change it).
# Prints, per screen, the game's own processor time over that while as a
# share of one core (user and system time from /proc/PID/stat), and the X
# server's share beside it.  Five rounds by default (ROUNDS), each figure
# as min / median / max.  The goal: the game under 10 % of a core on each.
#
# Usage: bash bench/idle_cpu.sh [BUILD]   (BUILD: a Release tree with
# vorlane and its packages, default build/release; see scripts/run.sh).
# SCREENS="town shop" measures only those; CORE=N pins the game to that
# core (taskset); SNAPSHOTS=DIR keeps each
# screen's picture as it was when the idle time began (DIR/town.png ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
build=$(cd "$build" && pwd)
exe=$build/vorlane
[ -x "$exe" ] || { echo "no vorlane in $build (build it with scripts/run.sh or scripts/bench.sh)" >&2; exit 1; }
idle=${IDLE_SECONDS:-30}
rounds=${ROUNDS:-5}
pin=()
if [ -n "${CORE:-}" ]; then pin=(taskset -c "$CORE"); fi
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT

# The processor time of a process so far, in clock ticks (user + system).
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The scripts: each brings the game to its screen and then writes a
# snapshot, which tells this script that the idle time may begin.
wizard='tutorial off
1 wait wizard 30
+1 click root/gui/make_character/select_faculty/buttons/positions/magic_academy
+1 click root/gui/make_character/character/male
+1 click root/gui/make_character/next
+1 wait difficulty 10
+1 click root/gui/make_character/select_difficult_level/casual
+1 wait town 90'
printf '%s\n+1 close\n' "$wizard" >"$work/save.txt"
printf '%s\n+1 move 700 470\n+100 snapshot %s/ready.png\n' "$wizard" "$work" >"$work/town.txt"
printf 'tutorial off\n1 wait mainmenu 60\n+1 move 60 740\n+100 snapshot %s/ready.png\n' "$work" >"$work/menu.txt"
printf '%s\n+1 click-object taverna\n+1 wait screen taverna 60\n+1 click-shown root/gui/message_box/discounts_building_visit_bonus/buttons/ok\n+1 wait arrived 10\n+1 hover-item pie\n+1 wait shoptip 5\n+100 snapshot %s/ready.png\n' \
  "$wizard" "$work" >"$work/shop.txt"

# A display of our own, so the X server's time is this run's alone.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
sleep 1
kill -0 "$xpid" 2>/dev/null || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# folder NAME: fresh user folders; the menu's also hold a saved game.
folder() {
  local home=$work/$1
  rm -rf "$home"
  mkdir -p "$home/config" "$home/data" "$home/run"
  chmod 700 "$home/run"
  if [ "$1" = menu ]; then
    (cd "$build" && XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
      timeout 300 ./vorlane --headless --no-logos --step-clock 100 --input "$work/save.txt" >"$home/save.out" 2>&1) ||
      { echo "the game to continue from the menu was not saved" >&2; cat "$home/save.out" >&2; exit 1; }
  fi
}

# measure NAME: one round; prints "game% x%".
measure() {
  local name=$1 home=$work/$1
  folder "$name"
  rm -f "$work/ready.png"
  (cd "$build" && DISPLAY=$display XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/run" VORLANE_BACKEND=sdl exec "${pin[@]}" ./vorlane --no-logos --input "$work/$name.txt") \
    >"$home/run.out" 2>&1 &
  local pid=$! waited=0
  while [ ! -f "$work/ready.png" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -gt 1800 ]; then
      echo "$name: the game did not reach its screen" >&2
      cat "$home/run.out" >&2
      kill "$pid" 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 1
  if [ -n "${SNAPSHOTS:-}" ]; then mkdir -p "$SNAPSHOTS" && cp "$work/ready.png" "$SNAPSHOTS/$name.png"; fi
  local g0 x0 g1 x1 t0 t1
  g0=$(ticks "$pid"); x0=$(ticks "$xpid"); t0=$(date +%s.%N)
  sleep "$idle"
  g1=$(ticks "$pid"); x1=$(ticks "$xpid"); t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { s = t1 - t0; printf "%.2f %.2f\n", 100 * g / hz / s, 100 * x / hz / s }'
}

# stats VALUES...: min / median / max.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo "idle ${idle} s, ${rounds} rounds; share of one core, min / median / max"
for name in ${SCREENS:-town menu shop}; do
  games=() xs=()
  for ((r = 0; r < rounds; ++r)); do
    read -r g x < <(measure "$name")
    games+=("$g") xs+=("$x")
  done
  printf '%-5s game %s %%   X server %s %%\n' "$name" "$(stats "${games[@]}")" "$(stats "${xs[@]}")"
done
