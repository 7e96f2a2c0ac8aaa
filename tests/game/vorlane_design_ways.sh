#!/usr/bin/env bash
# vorlane in design mode on the step clock: W puts the way-point editor over
# the town, a drag moves a way point, and the hero's next walk follows the
# moved point (tests/game/input/design_ways.txt says what must hold).
set -euo pipefail
source "$(dirname "$0")/design_mode_run.sh"
design_mode_run "$1" design_ways.txt
