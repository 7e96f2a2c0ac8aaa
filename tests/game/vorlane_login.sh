#!/usr/bin/env bash
# Two headless runs of the game on one fresh user folder: both log in the
# default profile "User_0", and the profile files are left behind.
set -euo pipefail
exe=$1
xdg=$(mktemp -d)
trap 'rm -rf "$xdg"' EXIT
for run in 1 2; do
  if ! out=$(cd "$(dirname "$exe")" && XDG_DATA_HOME="$xdg" XDG_CONFIG_HOME="$xdg/config" \
             VORLANE_BACKEND=headless "$exe" --headless --sample-screens --no-logos --frames 2 2>&1); then
    echo "run $run failed:"; echo "$out"; exit 1
  fi
  if ! grep -q "Logged in as User_0" <<<"$out"; then
    echo "run $run did not log in User_0:"; echo "$out"; exit 1
  fi
done
profiles="$xdg/Tarvik/Vorlane/tansyworks/profiles"
for file in user_names.dat last_logged_user.dat 0/user.dat; do
  [ -f "$profiles/$file" ] || { echo "missing $profiles/$file"; ls -R "$xdg"; exit 1; }
done
[ ! -e "$profiles/1" ] || { echo "the second run made another user"; exit 1; }
