# Sourced by the runs that play an installation of their own:
# `copy_game EXE GAME` makes GAME a copy of the built game beside EXE: the
# executable, the JPEG 2000 codec module (a logo card needs it) and the
# archives linked (copied where a link cannot be made), its settings copied.
copy_game() {
  local exe=$1 game=$2 exe_dir pak
  exe_dir=$(cd "$(dirname "$exe")" && pwd)
  mkdir -p "$game/packages"
  ln "$exe" "$game/vorlane" 2>/dev/null || cp "$exe" "$game/vorlane"
  if [ -f "$exe_dir/j2k-codec.so" ]; then
    ln "$exe_dir/j2k-codec.so" "$game/" 2>/dev/null || cp "$exe_dir/j2k-codec.so" "$game/"
  fi
  for pak in "$exe_dir"/packages/*.pak; do
    ln "$pak" "$game/packages/" 2>/dev/null || cp "$pak" "$game/packages/"
  done
  cp -r "$exe_dir/config" "$game/config"
}
