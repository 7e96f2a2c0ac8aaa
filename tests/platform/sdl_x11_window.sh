#!/usr/bin/env bash
# The SDL window's frames and event pump on a virtual X server (status 77
# where xvfb-run is missing).
set -euo pipefail
tests=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
# The system's D-Bus library, which SDL loads, leaves blocks behind whose
# stacks cannot be walked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy
# The server stays as it is when a test's last connection closes: a reset
# would refuse the next test's first connection while it runs.
xvfb-run -a -s "-noreset -screen 0 640x480x24" "$tests" --gtest_filter='SdlX11*'
