#!/usr/bin/env bash
# Runs inside xvfb-run: starts the game, lets the start-up logos play (about
# eleven seconds), then 200 frames of the sample game's screen (--frames
# counts only those: the dialog's first page has faded in), has it write its
# last frame as screenshot.png, then ends.
set -u
dir=$1; shift
cd "$dir"
frames=${VORLANE_SCREENSHOT_FRAMES:-200}
./vorlane --frames "$frames" --screenshot screenshot.png "$@" &
pid=$!
# A game that does not end by itself is ended as a session would be
# (SIGTERM), which still writes the screenshot.
limit=$(( ${VORLANE_SCREENSHOT_TIMEOUT:-60} * 10 ))
while kill -0 "$pid" 2>/dev/null && [ "$limit" -gt 0 ]; do
  sleep 0.1
  limit=$((limit - 1))
done
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
if [ -f screenshot.png ]; then
  echo "screenshot: $dir/screenshot.png"
fi
exit "$status"
