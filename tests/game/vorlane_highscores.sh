# A first run of the game in a scratch user folder leaves the high-score
# table with its twenty default rows; the next run reads it and writes
# nothing new.  Each run lasts 600 frames, long enough for the start-up's
# loads, after which the table is written.  Usage: vorlane_highscores.sh <vorlane>
set -euo pipefail
exe_dir=$(cd "$(dirname "$1")" && pwd)
exe=$exe_dir/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VORLANE_BACKEND=headless XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir"
table="$dir/data/Tarvik/Vorlane/tansyworks/profiles/highscores/highscores.hs"

run() {
  if ! out=$(cd "$exe_dir" && timeout 300 "$exe" --headless --no-logos --step-clock 50 --frames 600 2>&1); then
    echo "vorlane failed:"; echo "$out"; exit 1
  fi
}

run
[ -s "$table" ] || { echo "no $table"; ls -R "$dir/data"; exit 1; }
# The header, the flags 2 and the count 20.
header=$(head -c 25 "$table" | od -An -c | tr -d ' \n')
expected=$(printf 'vanto::io::Stream\002\000\000\000\024\000\000\000' | od -An -c | tr -d ' \n')
[ "$header" = "$expected" ] || { echo "unexpected header: $header"; exit 1; }
[ ! -e "$table.tmp" ] || { echo "a temporary file was left"; exit 1; }
# Each default row keeps its character's head.
for i in $(seq 1 20); do
  [ -s "$(dirname "$table")/head_$i.png" ] || { echo "no portrait head_$i.png"; ls "$(dirname "$table")"; exit 1; }
done
before=$(find "$(dirname "$table")" -type f -printf '%P %s %T@\n' | sort)
sleep 1
run
after=$(find "$(dirname "$table")" -type f -printf '%P %s %T@\n' | sort)
[ "$before" = "$after" ] || { echo "the second run rewrote the table:"; echo "$before"; echo "$after"; exit 1; }
echo "high scores: ok"
