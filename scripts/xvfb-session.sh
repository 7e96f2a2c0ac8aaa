#!/usr/bin/env bash
# Runs inside xvfb-run: starts the game, takes a screenshot after a few
# seconds, then closes it.
set -u
dir=$1; shift
cd "$dir"
./vorlane "$@" &
pid=$!
sleep "${VORLANE_SCREENSHOT_DELAY:-5}"
if kill -0 "$pid" 2>/dev/null; then
  xwd -root -silent > screenshot.xwd 2>/dev/null && echo "screenshot: $dir/screenshot.xwd"
  kill "$pid" 2>/dev/null
fi
wait "$pid"
