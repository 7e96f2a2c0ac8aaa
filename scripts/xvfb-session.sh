#!/usr/bin/env bash
# Runs inside xvfb-run: starts the game, lets the start-up logos play (about
# eleven seconds), then 300 frames more (--frames counts only those), after
# which the game is asked to close as a player closes the window and writes
# its last frame as screenshot.png.  On a first start (no profile yet) the
# frames show the new hero's wizard; on the next start the main menu once a
# game was saved (Start then offers Continue), or the profiles screen when
# the first start closed in the wizard.
set -u
dir=$1; shift
cd "$dir"
frames=${VORLANE_SCREENSHOT_FRAMES:-300}
./vorlane --frames "$frames" --screenshot screenshot.png "$@" &
pid=$!
# A game that does not end by itself is ended as a session would be
# (SIGTERM): it saves a running game and still writes the screenshot.
limit=$(( ${VORLANE_SCREENSHOT_TIMEOUT:-120} * 10 ))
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
