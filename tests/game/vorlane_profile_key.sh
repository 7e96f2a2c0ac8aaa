#!/usr/bin/env bash
# vorlane in design mode with the cheat keys on: P in the town writes a
# profile.log of the run's profiled scopes, the main loop's named ones
# among them (tests/game/input/profile_key.txt).
set -euo pipefail
source "$(dirname "$0")/design_mode_run.sh"
DESIGN_MODE_DEBUG='cheat_enabled="true"' design_mode_run "$1" profile_key.txt
report="$dir/profile.log"
[ -s "$report" ] || { echo "P wrote no profile.log"; exit 1; }
for scope in "Time lost on profile: " "all: " "KivoAppBase::UpdateAppStep: " \
             "KivoAppBase::UpdateAppStep.Process: " "KivoAppBase::Process: " \
             "KivoAppBase::Process.UPDATESTATE_PROCESS_1: " "UpdateFrames()" "KivoAppBase::DrawDirtyStuff: " \
             ". n: "; do
  grep -qF "$scope" "$report" || { echo "profile.log lacks '$scope':"; cat "$report"; exit 1; }
done
