# Helpers for running the Windows build of the program under Wine, each run in prefixes and on
# X displays of its own. Sourced by the scripts that need them; they set wine_work (a folder
# removed, with every server started here, by wine_cleanup).

wine_work=$(mktemp -d)
wine_screen_width=1280
wine_screen_height=1024
wine_pids=()
wine_prefixes=()

# The folders the program's DLLs come from: Qt's, and the mingw-w64 runtime that Qt's DLLs import.
mingw_runtime_dirs() {
  dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
  dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)"
}

wine_cleanup() {
  local p pid owner
  for p in "${wine_prefixes[@]}"; do
    # A prefix's server answers only to the prefix's owner.
    owner=$(stat -c %u "$p" 2>/dev/null) || continue
    [ "$owner" != "$(id -u)" ] || owner=
    WINEPREFIX="$p" wine_uid=$owner wine_env wineserver -k >/dev/null 2>&1 || true
  done
  for pid in "${wine_pids[@]}" $(cat "$wine_work/servers" 2>/dev/null); do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$wine_work"
}

# The environment every Wine process here gets: the locale wine_locale, by default Japanese (code
# page 932), and no debug noise. With wine_uid set, as that user (with the group of that number
# and no other), in the home wine_add_user made for it.
wine_env() {
  local locale=${wine_locale:-ja_JP.UTF-8}
  if [ -n "${wine_uid:-}" ]; then
    local home="$wine_work/user-$wine_uid"
    setpriv --reuid="$wine_uid" --regid="$wine_uid" --clear-groups env HOME="$home" \
      TMPDIR="$home/tmp" WINEDEBUG=-all LANG="$locale" LC_ALL="$locale" "$@"
  else
    env TMPDIR="$wine_work/tmp" WINEDEBUG=-all LANG="$locale" LC_ALL="$locale" "$@"
  fi
}

# wine_add_user UID: a home for the Wine processes run as the user UID, in wine_home. The way
# there, wine_work, becomes readable to everyone.
wine_add_user() {
  wine_home="$wine_work/user-$1"
  mkdir -p "$wine_home/tmp"
  chown -R "$1:$1" "$wine_home"
  chmod 755 "$wine_work"
}

# wine_path PATH: the path under which Wine's drive Z: shows the Linux PATH.
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# wine_wait PREFIX: until the prefix's server has ended, which it does soon after its last program.
wine_wait() {
  WINEPREFIX="$1" wine_env timeout 60 wineserver -w
}

# wine_make_prefix DIR: a new prefix, its own windows drawn by Wine itself (Managed=N), so that
# a closed window leaves the screen at once instead of lingering where the next click lands.
# FONTCONFIG_FILE, when set, decides which of the host's fonts Wine sees.
wine_make_prefix() {
  local dir=$1 log
  [ -n "${wine_uid:-}" ] || mkdir -p "$wine_work/tmp"
  wine_prefixes+=("$dir")
  if ! log=$(WINEPREFIX="$dir" DISPLAY='' wine_env timeout 300 wine wineboot -i 2>&1) ||
     ! log=$(WINEPREFIX="$dir" DISPLAY='' wine_env timeout 60 \
               wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f 2>&1); then
    printf '%s\n' "$log" >&2
    echo "the Wine prefix $dir could not be made" >&2
    return 1
  fi
  wine_wait "$dir"
}

# wine_copy_prefix FROM TO: a prefix for a second, independent run, without booting again.
wine_copy_prefix() {
  cp -a "$1" "$2"
  wine_prefixes+=("$2")
}

# wine_start_display: starts a private X server; its display (":N") in wine_display, its process
# in wine_display_pid.
wine_start_display() {
  local fifo="$wine_work/display.$BASHPID.$RANDOM" n
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${wine_screen_width}x${wine_screen_height}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  wine_display_pid=$!
  wine_pids+=("$wine_display_pid")
  # Also where wine_cleanup finds it when this runs in a subshell of the script.
  echo "$wine_display_pid" >>"$wine_work/servers"
  read -r n <"$fifo"
  rm -f "$fifo"
  wine_display=":$n"
}

# wine_run PREFIX FOLDER COMMAND...: runs a Windows console program in FOLDER with no display,
# for at most wine_timeout seconds.
wine_run() {
  local prefix=$1 folder=$2
  shift 2
  (cd "$folder" && unset DISPLAY WAYLAND_DISPLAY &&
     WINEPREFIX="$prefix" wine_env timeout "${wine_timeout:-600}" wine "$@")
}

# wine_qt PREFIX DISPLAY FOLDER COMMAND...: runs a Windows command in FOLDER, with Qt on the
# windows platform, for at most wine_timeout seconds. Wine passes no variable named QT_* on to
# its programs, so they are set inside, by its command interpreter.
wine_qt() {
  local prefix=$1 display=$2 folder=$3
  shift 3
  (cd "$folder" && WINEPREFIX="$prefix" DISPLAY="$display" WINEPATH="${wine_dll_path:-}" \
     wine_env timeout "${wine_timeout:-600}" wine cmd /c "set QT_QPA_PLATFORM=windows&& $*")
}
