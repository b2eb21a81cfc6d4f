#!/usr/bin/env bash
# Builds the players' Windows release: a folder with mirut_e.exe, mirut_cli.exe and everything
# they need beside them (Qt's and the C++ runtime's DLLs, the platform and style plugins, Qt's
# Japanese texts, the help file, a read-me, the licences of all of it), stripped, and a zip of it:
#   bash tools/package-windows.sh [BUILD [OUT]]     (default build-win64-release, dist/windows)
# makes OUT/mirut_e-<version>-windows-x64/ and OUT/mirut_e-<version>-windows-x64.zip. The zip
# holds the folder's files at its root: Windows' "Extract All" proposes a folder named after the
# zip, so the player gets mirut_e-<version>-windows-x64\mirut_e.exe, as readme.txt says.
# One commit gives one zip, byte for byte: the programs are linked without a time stamp, strip
# and every file time take SOURCE_DATE_EPOCH (the commit's time unless it is given), the entries
# are in one order with no owner or access time (tools/test-package-windows.sh checks it).
# BUILD may be a folder the tests were built in (tools/test-windows.sh hands over its own): the
# programs' objects do not depend on the tests, so they are compiled once for both.
# Builds Qt for Windows first if the cache lacks it (tools/qt-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win64-release}
out=${2:-dist/windows}
jobs=${MIRUT_JOBS:-$(nproc)}
qt=$(bash tools/qt-windows.sh)
fail() { echo "package-windows: $*" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
  # Outside git (a tarball of the source): the time of its newest file.
  [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(find . \( -name 'build*' -o -name dist \) -prune \
    -o -type f -printf '%Ts\n' | sort -n | tail -n1)
fi
export SOURCE_DATE_EPOCH

echo "== build the release for Windows"
. tools/windows-release-build.sh
configure_release_build "$build" "$qt" keep
# rcc writes SOURCE_DATE_EPOCH into the pictures it compiles in as their time, and a build folder
# does not see it change: compiled in at another time, they are compiled again.
stamp="$build/source-date-epoch"
if [ "$(cat "$stamp" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
  find "$build" -name 'qrc_*.cpp' -path '*_autogen/*' -delete
fi
cmake --build "$build" -j"$jobs" --target mirut_e mirut_cli
echo "$SOURCE_DATE_EPOCH" >"$stamp"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
qtbase_ja=$(sed -n 's/^MIRUT_QTBASE_JA:FILEPATH=//p' "$build/CMakeCache.txt")

name=mirut_e-$version-windows-x64
folder="$out/$name"
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations" "$folder/licenses"
cp "$build/src/app/mirut_e.exe" "$build/src/app/mirut_e.HLP" "$build/src/cli/mirut_cli.exe" "$folder/"
cp "$build/src/app/translations/qtbase_ja.qm" "$folder/translations/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"

# to_notepad FILE: CRLF, with a byte order mark, so that Notepad shows the Japanese as it is.
to_notepad() { { printf '\xef\xbb\xbf'; sed 's/$/\r/'; } >"$1"; }
sed "s/@VERSION@/$version/g" resources/windows/readme.txt | to_notepad "$folder/readme.txt"
! grep -q '@[A-Z_]*@' "$folder/readme.txt" ||
  fail "readme.txt keeps a placeholder: $(grep -o '@[A-Z_]*@' "$folder/readme.txt" | head -n1)"

# Every DLL the program and its plugins import that is not the system's: from Qt's folder or the
# mingw-w64 runtime, found by following the imports. origin[] keeps where each came from.
dll_dirs=("$qt/bin")
for lib in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(realpath -s "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$lib)")")")
done
declare -A origin=()
pending=("$folder/mirut_e.exe" "$folder/mirut_cli.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
  pe=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$pe" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$folder/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$folder/"
        origin[$dll]="$dir/$dll"
        pending+=("$folder/$dll")
        break
      fi
    done
  done
done
# SOURCE_DATE_EPOCH is the time binutils writes into the header of a PE file it rewrites.
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# ---- licences/ : the notices of everything the folder holds, and where the source of Qt is.
lic="$folder/licenses"
notices="$qt/notices/tree"
# debian_package FILE: of the Debian package holding FILE, its name, its version, the name and
# version of its source package and the sources it was built with (Built-Using), a tab between.
debian_package() {
  local pkg
  pkg=$(dpkg -S "$1" 2>/dev/null | head -n1 | cut -d: -f1) || true
  [ -n "$pkg" ] || pkg=$(dpkg -S "$(realpath "$1")" 2>/dev/null | head -n1 | cut -d: -f1) || true
  [ -n "$pkg" ] || fail "no Debian package holds $1, whose licence is to be shipped"
  dpkg-query -W -f='${Package}\t${Version}\t${source:Package}\t${source:Version}\t${Built-Using}\n' "$pkg"
}

# What the configure flags of tools/qt-windows.sh compile into Qt6Core.dll and Qt6Gui.dll from
# others (the qt_attribution.json files of the tree, weighed against the flags): folder in
# licenses\Qt-3rdparty, what it is, where it is, and its licence files in Qt's source tree.
# md4, md5 and sha1 (QCryptographicHash) are in the public domain and come with no file.
qt_bundled=(
  "zlib|zlib|Qt6Core.dll|src/3rdparty/zlib/LICENSE"
  "pcre2|PCRE2, with its JIT compiler SLJIT (QRegularExpression)|Qt6Core.dll|src/3rdparty/pcre2/LICENCE src/3rdparty/pcre2/LICENCE-SLJIT"
  "double-conversion|double-conversion|Qt6Core.dll|src/3rdparty/double-conversion/LICENSE"
  "tinycbor|TinyCBOR|Qt6Core.dll|src/3rdparty/tinycbor/LICENSE"
  "easing|Easing Equations by Robert Penner (QEasingCurve)|Qt6Core.dll|src/3rdparty/easing/LICENSE"
  "sha3|SHA-3 (Keccak) and brg_endian (QCryptographicHash)|Qt6Core.dll|src/3rdparty/sha3/CC0_LICENSE src/3rdparty/sha3/BRG_ENDIAN_LICENSE"
  "blake2|BLAKE2 (QCryptographicHash)|Qt6Core.dll|src/3rdparty/blake2/COPYING"
  "rfc6234|SHA-384 and SHA-512 of RFC 6234 (QCryptographicHash)|Qt6Core.dll|src/3rdparty/rfc6234/LICENSE"
  "siphash|SipHash (QHash)|Qt6Core.dll|src/corelib/tools/LICENSE.siphash"
  "unicode|Unicode Character Database and CLDR data|Qt6Core.dll|src/corelib/text/UNICODE_LICENSE.txt"
  "shared-mime-info|freedesktop.org shared MIME database (QMimeDatabase)|Qt6Core.dll|src/corelib/mimetypes/mime/packages/freedesktop.org.xml.notice LICENSES/GPL-2.0-or-later.txt"
  "libpng|libpng|Qt6Gui.dll|src/3rdparty/libpng/LICENSE"
  "freetype|FreeType, also its anti-aliasing rasteriser in Qt's painting|Qt6Gui.dll|src/3rdparty/freetype/LICENSE.txt src/3rdparty/freetype/docs/FTL.TXT src/3rdparty/freetype/BDF-LICENSE.txt src/3rdparty/freetype/PCF-LICENSE.txt src/3rdparty/freetype/ZLIB-LICENSE.txt"
  "harfbuzz|HarfBuzz|Qt6Gui.dll|src/3rdparty/harfbuzz-ng/COPYING"
  "icc|sRGB colour profile (PDF output)|Qt6Gui.dll|src/3rdparty/icc/LICENSE.txt"
  "aglfn|Adobe Glyph List For New Fonts (PDF output)|Qt6Gui.dll|src/gui/text/AGLFN_LICENSE.txt"
  "smooth-scaling|smooth scaling algorithm (QImage)|Qt6Gui.dll|src/gui/painting/QIMAGETRANSFORM_LICENSE.txt"
  "xserverhelper|X Server helper (QRegion)|Qt6Gui.dll|src/gui/painting/XCONSORTIUM_LICENSE.txt"
  "webgradients|WebGradients (QGradient presets)|Qt6Gui.dll|util/gradientgen/WEBGRADIENTS_LICENSE.txt"
)

cp LICENSE "$lic/Mirut_e-LICENSE.txt"
# mirut_cli.exe holds the header-only nlohmann/json: its notice, from the Debian package the
# headers came from.
json_notice=/usr/share/doc/nlohmann-json3-dev/copyright
[ -s "$json_notice" ] || fail "no $json_notice: the notice of nlohmann/json, compiled into mirut_cli.exe"
cp "$json_notice" "$lic/nlohmann-json.txt"
cp "$notices/LICENSES/LGPL-3.0-only.txt" "$lic/Qt-LGPL-3.0.txt"
cp "$notices/LICENSES/GPL-3.0-only.txt" "$lic/GPL-3.0.txt"
cp "$notices/debian/copyright" "$lic/Qt-debian-copyright.txt"
bundled_index=""
for entry in "${qt_bundled[@]}"; do
  IFS='|' read -r dir what dll files <<<"$entry"
  mkdir -p "$lic/Qt-3rdparty/$dir"
  bundled_index+="  $what, in $dll:"$'\n'
  for f in $files; do
    [ -s "$notices/$f" ] || fail "Qt's source has no $f (another Qt version?): check the list of what Qt bundles"
    cp "$notices/$f" "$lic/Qt-3rdparty/$dir/"
    bundled_index+="    Qt-3rdparty\\$dir\\$(basename "$f")"$'\n'
  done
done

# FreeType's licence asks for its credit in the documentation, with the year of the version used.
freetype_year=$(sed -n 's/^Copyright (c) [0-9]*-\([0-9]\{4\}\) David Turner, Robert Wilhelm, and Werner Lemberg$/\1/p' \
  "$notices/src/3rdparty/freetype/qt_attribution.json" | head -n1)
[ -n "$freetype_year" ] || fail "no year of FreeType's own copyright in its qt_attribution.json"
bundled_index+="  FreeType: Portions of this software are copyright © $freetype_year The FreeType Project"$'\n'
bundled_index+="  (www.freetype.org).  All rights reserved."$'\n'

# The runtime DLLs and Qt's translation: the copyright file of the Debian package each came
# from, which holds or names every licence of it. Any other DLL has no known licence: no release.
declare -A debian_notice=(
  [libstdc++-6.dll]=GCC-runtime.txt [libgcc_s_seh-1.dll]=GCC-runtime.txt
  [libwinpthread-1.dll]=mingw-w64.txt [qtbase_ja.qm]=Qt-translations.txt
)
origin[qtbase_ja.qm]=$qtbase_ja
qt_files=""
declare -A binary_of=() source_of=() built_with=()
for path in $(cd "$folder" && find . -name '*.dll' -o -name '*.qm' | sed 's|^\./||' | LC_ALL=C sort); do
  file=$(basename "$path")
  if [ -f "$qt/bin/$file" ] || [ -f "$qt/plugins/$path" ]; then
    qt_files+="${path//\//\\}, "
    continue
  fi
  notice=${debian_notice[$file]:-}
  [ -n "$notice" ] || fail "no licence is known for $path: say in tools/package-windows.sh what covers it"
  IFS=$'\t' read -r pkg pkg_version src src_version built_using < <(debian_package "${origin[$file]}")
  cp "/usr/share/doc/$pkg/copyright" "$lic/$notice"
  binary_of[$notice]="$pkg $pkg_version"
  source_of[$notice]="$src $src_version"
  built_with[$notice]=$built_using
done
qt_files=${qt_files%, }
awk '/^GCC RUNTIME LIBRARY EXCEPTION$/ { keep = 1 } keep { print } keep && /requirements of the license of GCC\.$/ { exit }' \
  "$lic/GCC-runtime.txt" >"$lic/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt"
grep -q '^Version 3.1, 31 March 2009$' "$lic/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt" ||
  fail "the GCC Runtime Library Exception 3.1 is not in the copyright file of ${binary_of[GCC-runtime.txt]}"

# wrap_args: configure's arguments, one a line on input, as lines of a shell command, an option
# and its value kept together.
wrap_args() {
  awk '{ if ($0 !~ /^-/ && n) unit[n] = unit[n] " " $0; else unit[++n] = $0 }
       END {
         for (i = 1; i <= n; i++) {
           if (line != "" && length(line) + 1 + length(unit[i]) > 80) { print "      " line " \\"; line = unit[i] }
           else line = line == "" ? unit[i] : line " " unit[i]
         }
         print "      " line
       }'
}

# snapshot SOURCE VERSION: where Debian keeps every version of a source package.
snapshot() { local v=${2//+/%2B}; echo "https://snapshot.debian.org/package/$1/${v//:/%3A}/"; }
dsc=$(ls "$qt"/notices/qt6-base_*.dsc)
qt_version=$(sed -n 's/^Version: //p' "$dsc")
qt_upstream=${qt_version%%+*}
mapfile -t complete <"$qt/.complete"
{
  cat <<EOF
Where the source of the libraries in this release is
====================================================

Qt
--
$qt_files
are Qt $qt_upstream, under the GNU Lesser General Public License version 3 (Qt-LGPL-3.0.txt,
with the GNU General Public License version 3 it adds to, GPL-3.0.txt). They are built, with
no change, from Debian's source package qt6-base, version $qt_version, as Debian patches and
unpacks it (apt-get source, or dpkg-source -x on its .dsc). Its files and their SHA-256:

  $(basename "$dsc")
$(sed -n '/^Checksums-Sha256:$/,/^[^ ]/{/^ /s/^ /  /p}' "$dsc")

Debian keeps them, and every other version, at
  $(snapshot qt6-base "$qt_version")
and shows the unpacked tree at
  https://sources.debian.org/src/qt6-base/$qt_version/

They were built on $(. /etc/os-release && echo "$PRETTY_NAME") for 64-bit Windows, with Debian's packages
g++-mingw-w64-x86-64-posix (${complete[1]}), qt6-base-dev $qt_version
(the host's Qt, whose tools the build runs), cmake and ninja-build:

  apt-get source qt6-base=$qt_version
  mkdir build && cd build
  ../qt6-base-${qt_version%-*}/configure \\
$(wrap_args <"$qt/notices/configure-args.txt")
  cmake --build . --parallel
  cmake --install .

where <prefix> is the folder to install into and <prefix>/mingw-toolchain.cmake reads:

$(sed 's/^/  /' "$qt/mingw-toolchain.cmake")

The source of Mirut_e has a script that does all of this, tools/qt-windows.sh. The program
loads Qt's DLLs at run time: a Qt $qt_upstream built as above, changed or not, can take their
place beside mirut_e.exe. This file, handed out with the programs, says where that source is to
be had: from Debian's archive above, which keeps every version it has published.

Qt's Japanese translation, the GCC runtime and winpthreads
----------------------------------------------------------
EOF
  for notice in Qt-translations.txt GCC-runtime.txt mingw-w64.txt; do
    [ -n "${source_of[$notice]:-}" ] || continue
    read -r src src_version <<<"${source_of[$notice]}"
    echo "$notice: from Debian's package ${binary_of[$notice]},"
    echo "  made from the source package $src $src_version:"
    echo "    $(snapshot "$src" "$src_version")"
    # Built-Using: "gcc-12 (= 12.2.0-14+deb12u1), ..."
    while read -r used used_version; do
      [ -n "$used" ] || continue
      echo "  with the source of $used $used_version:"
      echo "    $(snapshot "$used" "$used_version")"
    done < <(tr ',' '\n' <<<"${built_with[$notice]}" | sed -n 's/^ *\([^ ]*\) *(= *\([^)]*\)).*/\1 \2/p')
  done
} | to_notepad "$lic/SOURCE.txt"

{
  cat <<EOF
ライセンス / Licences
=====================

Mirut_e $version と、いっしょに配布しているライブラリのライセンスです。
The licences of Mirut_e $version and of the libraries that come with it.

Mirut_e-LICENSE.txt
  mirut_e.exe, mirut_cli.exe, mirut_e.HLP, readme.txt: the MIT licence.
nlohmann-json.txt
  mirut_cli.exe: the JSON for Modern C++ library (nlohmann/json) compiled into it, under the
  MIT (Expat) licence; Debian's copyright file of nlohmann-json3-dev, which lists each part.

Qt-LGPL-3.0.txt, GPL-3.0.txt, SOURCE.txt
  $qt_files
  Qt $qt_upstream, under the GNU LGPL version 3 (which adds to the GNU GPL version 3).
  SOURCE.txt says where their source is and how they were built.
Qt-debian-copyright.txt
  Debian's record of the copyright and licence of every file of Qt's source package.
Code of others that Qt's build compiles into its DLLs (Qt-3rdparty):
$bundled_index  MD4, MD5 and SHA-1 (QCryptographicHash), in Qt6Core.dll: public domain.

Qt-translations.txt
  translations\\qtbase_ja.qm: Qt's Japanese texts, GNU GPL version 3 (GPL-3.0.txt) with the
  Qt Company GPL Exception 1.0.
GCC-runtime.txt, GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt, GPL-3.0.txt
  libstdc++-6.dll, libgcc_s_seh-1.dll: GCC's runtime libraries, GNU GPL version 3 with the
  GCC Runtime Library Exception, version 3.1.
mingw-w64.txt
  libwinpthread-1.dll (winpthreads: the paragraphs "Files: mingw-w64-libraries/winpthreads/..."),
  and the mingw-w64 start-up code linked into every .exe and .dll here.
EOF
} | to_notepad "$lic/README.txt"

# The zip: the folder's files at its root, in byte order of their names, every time stamp at
# SOURCE_DATE_EPOCH (in UTC, since zip keeps local times), the same modes, no extra fields
# (owner, access and change times).
find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
find "$folder" -type d -exec chmod 755 {} +
find "$folder" -type f -exec chmod 644 {} +
zip="$out/$name.zip"
rm -f "$zip"
(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
   TZ=UTC zip -X -D -9 -q "$(realpath -m "../$name.zip")" -@)
echo "== release folder $folder: $(du -sh "$folder" | cut -f1); zip $zip: $(du -h "$zip" | cut -f1) ($(stat -c %s "$zip") bytes)"
ls "$folder"
