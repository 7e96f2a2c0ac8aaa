#!/usr/bin/env bash
# The log file beside the executable, on a copy of the game in a folder of
# its own (a hard link of the executable, its data linked in):
#   two starts without a log settings file log nothing and leave an earlier
#   run's vorlane.log as it was, with no vorlane.prev.log made;
#   a start that dies of a fatal signal before its first line opens the log
#   itself: the earlier log moves to vorlane.prev.log and the new one holds
#   the call stack, the frame that handles "-crash" with its parameters'
#   types and values; the crash leaves the minidump vorlane.dmp beside the
#   executable, and a second crash keeps the first one as vorlane.prev.dmp.
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
work=$(mktemp -d "$exe_dir/log_file.XXXXXX")
dir=$(mktemp -d)
trap 'rm -rf "$work" "$dir"' EXIT
ln "$exe" "$work/vorlane" 2>/dev/null || cp "$exe" "$work/vorlane"
for part in packages data config; do
  if [ -e "$exe_dir/$part" ]; then ln -s "$exe_dir/$part" "$work/$part"; fi
done
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"

printf 'the earlier run\n' > "$work/vorlane.log"
for run in 1 2; do
  if ! out=$(cd "$work" && timeout 300 ./vorlane --headless --no-logos --step-clock 100 --frames 2 2>&1); then
    echo "start $run failed:"; echo "$out"; exit 1
  fi
done
if [ "$(cat "$work/vorlane.log")" != "the earlier run" ]; then
  echo "two starts that log nothing changed vorlane.log:"; cat "$work/vorlane.log"; exit 1
fi
if [ -e "$work/vorlane.prev.log" ]; then
  echo "two starts that log nothing made vorlane.prev.log"; exit 1
fi

if (cd "$work" && timeout 300 ./vorlane --headless --no-logos -crash >/dev/null 2>&1); then
  echo "-crash did not end the run with a failure"; exit 1
fi
if [ "$(cat "$work/vorlane.prev.log")" != "the earlier run" ]; then
  echo "the crash did not move the earlier log aside"; exit 1
fi
if ! grep -q '^CallStack:' "$work/vorlane.log"; then
  echo "the crash's log has no call stack:"; cat "$work/vorlane.log"; exit 1
fi
# The frame that handles "-crash" shows its parameters with their values.
if ! grep -q 'HandleCmdLineParam(.*string\* name = 0x[0-9a-f]*("-crash")' "$work/vorlane.log"; then
  echo "the crash's call stack does not show the typed parameter name = \"-crash\":"; cat "$work/vorlane.log"; exit 1
fi
if [ "$(head -c 4 "$work/vorlane.dmp")" != "MDMP" ]; then
  echo "the crash left no minidump beside the executable"; exit 1
fi
cp "$work/vorlane.dmp" "$dir/first.dmp"
(cd "$work" && timeout 300 ./vorlane --headless --no-logos -crash >/dev/null 2>&1) || true
cmp -s "$dir/first.dmp" "$work/vorlane.prev.dmp" || { echo "the second crash did not keep the first dump"; exit 1; }
[ "$(head -c 4 "$work/vorlane.dmp")" = "MDMP" ] || { echo "the second crash left no dump"; exit 1; }
