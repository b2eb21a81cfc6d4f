#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package with the project's
# mingw-w64, once, into a cache folder, and prints that folder (the Qt prefix) on stdout.
#   bash tools/qt-windows.sh            build it if the cache lacks it, print the prefix
#   bash tools/qt-windows.sh --print    print the prefix it would use, build nothing
# The cache lies under ${XDG_CACHE_HOME:-~/.cache}/mirut_e/qt-windows/, one folder per Qt
# version, configure line and compiler; a second run finds it and costs a second.
# Beside Qt itself the folder keeps, in notices/, what the release needs to hand Qt on: the
# source package's .dsc and the licence files of its tree (tools/package-windows.sh picks from
# them). A cache made before it kept them gets them from the source package, without a rebuild.
# Needs what `bash tools/setup.sh test` installs.
set -euo pipefail

mode=${1:-build}

# Prints a deb-src line for each of the machine's apt entries of the given Debian release
# (suites "bookworm", "bookworm-updates", "bookworm-security" ...), with its URI, components and
# signing key, from one-line lists and deb822 .sources files alike.
debian_source_entries() {
  local codename=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '
      $1 == "deb" {
        opts = ""; i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
        if (suite == rel || index(suite, rel "-") == 1 || index(suite, rel "/") == 1)
          print "deb-src" opts " " uri " " suite comps
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '
      function flush(   n, s, u, k, nu, ns, opt) {
        if (types ~ /(^| )deb( |$)/ && enabled !~ /^[Nn]o/) {
          opt = (signed ~ /^\//) ? " [signed-by=" signed "]" : ""
          nu = split(uris, u, " "); ns = split(suites, s, " ")
          for (k = 1; k <= ns; k++)
            if (s[k] == rel || index(s[k], rel "-") == 1)
              for (n = 1; n <= nu; n++) print "deb-src" opt " " u[n] " " s[k] " " comps
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        name = tolower($1); sub(/:$/, "", name); $1 = ""; sub(/^ +/, "")
        if (name == "types") types = $0
        else if (name == "uris") uris = $0
        else if (name == "suites") suites = $0
        else if (name == "components") comps = $0
        else if (name == "signed-by") signed = $0
        else if (name == "enabled") enabled = $0
      }
      END { flush() }' "$f"
  done
}

host_qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_qt_version" ]; then
  echo "qt6-base-dev is not installed: run bash tools/setup.sh test" >&2
  exit 1
fi
mingw_cxx=x86_64-w64-mingw32-g++-posix
if ! command -v "$mingw_cxx" >/dev/null; then
  echo "$mingw_cxx not found: run bash tools/setup.sh test" >&2
  exit 1
fi
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null \
  || "$mingw_cxx" -dumpfullversion)

# Only what the program and its tests use: no Direct2D platform plugin (the DirectWrite font
# engine stays), graphics view, animated images, Markdown or ODF text. The source package lacks
# the wintab headers, hence no tablet events.
configure_flags=(
  -xplatform win32-g++ -release -shared -nomake tests -nomake examples
  -no-opengl -no-dbus -no-icu -no-pkg-config
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml -no-feature-vulkan -no-feature-androiddeployqt -no-feature-tabletevent
  -no-feature-direct2d1_1 -no-feature-graphicsview -no-feature-movie -no-feature-textodfwriter
  -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
  -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
)

# configure_args PREFIX: the arguments of Qt's configure for a Qt installed into PREFIX, one a
# line; the release's notes on rebuilding Qt quote them.
configure_args() {
  printf '%s\n' -prefix "$1" -qt-host-path /usr "${configure_flags[@]}" -- -G Ninja \
    "-DCMAKE_TOOLCHAIN_FILE=$1/mingw-toolchain.cmake" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
}

# The key names the Qt version; a short hash stands for the flags and the compiler.
key_hash=$(printf '%s\n' "${configure_flags[*]}" "$mingw_version" | sha256sum | cut -c1-12)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/mirut_e/qt-windows
prefix="$cache_root/${host_qt_version//[^A-Za-z0-9.+-]/_}-$key_hash"

if [ "$mode" = --print ]; then
  echo "$prefix"
  exit 0
fi
ready() { [ -f "$prefix/.complete" ] && [ -f "$prefix/notices/.complete" ]; }
if ready; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
# Other checkouts on the machine may ask at the same time: one builds, the others wait for it.
exec 9>"$cache_root/.lock"
flock 9
if ready; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/build.log"

# fetch_source: Debian's qt6-base source of the host's version, unpacked and patched, into
# $work/src; sets qtbase to its tree. A private apt configuration lists the source packages of
# the machine's own Debian entries: the system's apt setup stays as it is.
fetch_source() {
  local apt_dir="$work/apt" codename
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  debian_source_entries "$codename" >"$apt_dir/sources.list"
  if ! grep -q '^deb-src ' "$apt_dir/sources.list"; then
    echo "no Debian entry for '$codename' in the machine's apt sources" >&2
    exit 1
  fi
  local apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)"
  )
  if ! apt-get "${apt_opts[@]}" update >>"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  src="$work/src"
  mkdir "$src"
  if ! (cd "$src" && apt-get "${apt_opts[@]}" source "qt6-base=$host_qt_version") >>"$log" 2>&1; then
    cat "$log" >&2
    echo "the source of qt6-base $host_qt_version could not be fetched" >&2
    exit 1
  fi
  qtbase=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
}

# save_notices: into $prefix/notices/, the .dsc (the source package's exact version and the
# checksums of its files), Debian's copyright file of it and every licence file of the tree, at
# their paths in it, and the arguments configure was given. The MIME database compiled into
# QtCore carries its licence in its own header, kept as freedesktop.org.xml.notice beside where
# the file lies.
save_notices() {
  local notices="$prefix/notices" mime=src/corelib/mimetypes/mime/packages/freedesktop.org.xml
  rm -rf "$notices"
  mkdir -p "$notices/tree"
  cp "$src"/qt6-base_*.dsc "$notices/"
  (cd "$qtbase" && find . \( -path ./tests -o -path ./examples -o -path '*/doc/images' \) -prune -o -type f \
      \( -iname 'LICEN[CS]E*' -o -iname 'COPYING*' -o -iname '*[-_]LICEN[CS]E*' -o -name FTL.TXT \
         -o -name qt_attribution.json -o -path './LICENSES/*' -o -path ./debian/copyright \) -print |
    LC_ALL=C sort | xargs cp --parents -t "$notices/tree")
  mkdir -p "$notices/tree/$(dirname "$mime")"
  awk '/^<!--$/ { keep = 1 } keep { print } keep && /^-->$/ { exit }' "$qtbase/$mime" \
    >"$notices/tree/$mime.notice"
  if ! grep -q 'Public License version 2 or later' "$notices/tree/$mime.notice" ||
     [ ! -f "$notices/tree/LICENSES/LGPL-3.0-only.txt" ]; then
    echo "the licence files of qt6-base $host_qt_version are not where they were" >&2
    exit 1
  fi
  configure_args '<prefix>' >"$notices/configure-args.txt"
  printf 'qt6-base %s\n' "$host_qt_version" >"$notices/.complete"
}

if [ -f "$prefix/.complete" ]; then
  echo "== keeping the licence files of Qt $host_qt_version's source beside the cached Qt" >&2
  fetch_source
  save_notices
  echo "$prefix"
  exit 0
fi

echo "== building Qt $host_qt_version for Windows (once; log: $cache_root/last-build.log)" >&2
started=$(date +%s)
fetch_source

# The toolchain for Qt's own build stays in the prefix: Qt's installed toolchain file names it.
mkdir -p "$prefix"
rm -rf "${prefix:?}"/*
cat >"$prefix/mingw-toolchain.cmake" <<'CMAKE'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE

build="$work/build"
mkdir "$build"
echo "   configure" >&2
mapfile -t args < <(configure_args "$prefix")
if ! (cd "$build" && "$qtbase/configure" "${args[@]}") >>"$log" 2>&1; then
  cp "$log" "$cache_root/last-build.log"
  tail -n 40 "$log" >&2
  echo "configuring Qt failed" >&2
  exit 1
fi
echo "   build" >&2
if ! cmake --build "$build" --parallel "${MIRUT_JOBS:-$(nproc)}" >>"$log" 2>&1 \
   || ! cmake --install "$build" >>"$log" 2>&1; then
  cp "$log" "$cache_root/last-build.log"
  tail -n 40 "$log" >&2
  echo "building Qt failed" >&2
  exit 1
fi
cp "$log" "$cache_root/last-build.log"
save_notices
printf '%s\n' "qt6-base $host_qt_version" "mingw-w64 $mingw_version" "${configure_flags[*]}" \
  >"$prefix/.complete"
echo "== Qt for Windows built in $(( $(date +%s) - started )) s: $prefix" >&2
echo "$prefix"
