#!/usr/bin/env bash
# The X screen saver's query against virtual X servers whose saver starts
# after one minute and whose saver is off (status 77 where xvfb-run is
# missing).
set -euo pipefail
tests=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
for minutes in 1 0; do
  VORLANE_EXPECT_SAVER_SECONDS=$((minutes * 60)) xvfb-run -a -s "-screen 0 640x480x24 -s $minutes" \
    "$tests" --gtest_filter='X11ScreenSaver.*'
done
