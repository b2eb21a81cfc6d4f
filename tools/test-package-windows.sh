#!/usr/bin/env bash
# Builds the players' Windows release (tools/package-windows.sh) and checks it:
# - the licences: each is in the release folder and in the zip, says what it should, and every
#   DLL and translation shipped is named in licenses\README.txt;
# - the layout: the zip, extracted as Windows' "Extract All" does (into a folder named after the
#   zip), gives exactly the release folder, with mirut_e.exe at its top, which is what readme.txt
#   and both players' sections of README.md tell the player;
# - reproducibility: the programs and the zip built a second time, in a fresh build folder, give
#   the same zip byte for byte; otherwise the files that differ are named.
#   bash tools/test-package-windows.sh [BUILD]   (the release's build folder, as tools/package-windows.sh)
# Part of tools/test-windows.sh; runs on its own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "release check failed: $*" >&2
  exit 1
}

again=build-win64-release-again
work=$(mktemp -d)
trap 'rm -rf "$work" "$again"' EXIT

bash tools/package-windows.sh ${1:+"$1"}
version=$(sed -n 's/^project(mirut_e VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
name=mirut_e-$version-windows-x64
folder=dist/windows/$name
zip=dist/windows/$name.zip
[ -d "$folder" ] && [ -f "$zip" ] || fail "no $folder and $zip"

# text FILE: a file written for Notepad (byte order mark, CRLF) as plain lines.
text() { sed '1s/^\xef\xbb\xbf//; s/\r$//' "$1"; }

echo "== the licences"
qt=$(bash tools/qt-windows.sh)
licences=(
  Mirut_e-LICENSE.txt nlohmann-json.txt README.txt SOURCE.txt Qt-LGPL-3.0.txt GPL-3.0.txt Qt-debian-copyright.txt
  Qt-translations.txt GCC-runtime.txt GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt mingw-w64.txt
  Qt-3rdparty/zlib/LICENSE Qt-3rdparty/libpng/LICENSE Qt-3rdparty/freetype/FTL.TXT
  Qt-3rdparty/freetype/LICENSE.txt Qt-3rdparty/harfbuzz/COPYING Qt-3rdparty/pcre2/LICENCE
  Qt-3rdparty/pcre2/LICENCE-SLJIT Qt-3rdparty/double-conversion/LICENSE
)
in_zip=$(unzip -Z1 "$zip")
for f in "${licences[@]}"; do
  [ -s "$folder/licenses/$f" ] || fail "no licenses/$f in $folder"
  grep -qxF "licenses/$f" <<<"$in_zip" || fail "no licenses/$f in $zip"
done
cmp -s LICENSE "$folder/licenses/Mirut_e-LICENSE.txt" || fail "licenses/Mirut_e-LICENSE.txt is not LICENSE"
# has FILE TEXT...: FILE holds each TEXT, its lines read as one (a text may run over a line's end).
has() {
  local file=$1 t joined
  shift
  joined=$(text "$file" | tr '\n' ' ' | tr -s ' ')
  for t in "$@"; do
    [[ $joined == *"$t"* ]] || fail "licenses/${file#"$folder"/licenses/} does not say \"$t\""
  done
}
has "$folder/licenses/nlohmann-json.txt" "Copyright: 2013-2022 Niels Lohmann" "License: Expat"
has "$folder/licenses/Qt-LGPL-3.0.txt" "GNU LESSER GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007"
has "$folder/licenses/GPL-3.0.txt" "GNU GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007"
has "$folder/licenses/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt" "GCC RUNTIME LIBRARY EXCEPTION" "Version 3.1, 31 March 2009"
has "$folder/licenses/mingw-w64.txt" "Files: mingw-w64-libraries/winpthreads/*"
has "$folder/licenses/Qt-translations.txt" "The Qt Company GPL Exception 1.0"
# Where Qt's source is: the exact version built, its tarball's checksum, every configure flag.
qt_version=$(sed -n '1s/^qt6-base //p' "$qt/.complete")
orig_sha=$(sed -n '/^Checksums-Sha256:$/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* .*orig\.tar\..*/\1/p' "$qt"/notices/qt6-base_*.dsc)
[ -n "$qt_version" ] && [ -n "$orig_sha" ] || fail "the cached Qt names no source version or tarball"
has "$folder/licenses/SOURCE.txt" "qt6-base, version $qt_version" "$orig_sha" "apt-get source qt6-base=$qt_version"
configure=$(text "$folder/licenses/SOURCE.txt" | sed -e ':a' -e '/\\$/{N; s/ *\\\n */ /; ta}' | grep '/configure ' || true)
[[ $configure == *" -prefix <prefix> -qt-host-path /usr $(sed -n 3p "$qt/.complete") -- "* ]] ||
  fail "licenses/SOURCE.txt does not give configure the flags Qt was built with: ${configure:-(no configure line)}"
# Each DLL and translation shipped is accounted for in the index, by its path in the folder, and
# each licence file the index names is there.
index=$(text "$folder/licenses/README.txt")
for path in $(cd "$folder" && find . -name '*.dll' -o -name '*.qm' | sed 's|^\./||'); do
  grep -qF "${path//\//\\}" <<<"$index" || fail "licenses/README.txt says nothing of $path"
done
for named in $(grep -oE 'Qt-3rdparty(\\[^ \\]+)+|[A-Za-z0-9._-]+\.txt' <<<"$index" | sort -u); do
  named=${named//\\//}
  [ -e "$folder/licenses/$named" ] || [ -e "$folder/$named" ] ||
    fail "licenses/README.txt names $named, which is not in the release"
done

echo "== the zip's layout, as Extract All gives it, and what the read-mes say of it"
extracted="$work/$name"
mkdir "$extracted"
unzip -q "$zip" -d "$extracted"
[ -f "$extracted/mirut_e.exe" ] || fail "Extract All of $name.zip gives no $name\\mirut_e.exe: $(ls "$extracted")"
diff -r "$extracted" "$folder" >/dev/null || fail "the zip does not hold the release folder as it is: $(diff -rq "$extracted" "$folder" | head -n5)"
readme=$(text "$folder/readme.txt")
for said in "$name.zip" "$name フォルダ" "バージョン $version" "Windows 10、Windows 11（どちらも 64 ビット版）" \
            ".\\mirut_cli.exe dump \"C:\\" "「詳細情報」" "「実行」" "「ターミナルで開く」" \
            "HKEY_CURRENT_USER\\Software\\QEV\\MIRUT_E"; do
  grep -qF -- "$said" <<<"$readme" || fail "readme.txt does not say \"$said\""
done
for f in mirut_e.exe mirut_cli.exe mirut_e.HLP platforms styles translations licenses licenses/README.txt; do
  grep -qF "${f//\//\\}" <<<"$readme" || fail "readme.txt does not name $f"
  [ -e "$extracted/$f" ] || fail "readme.txt names $f, which Extract All does not give"
done
for section in '### Windows で使う（プレイヤー向け）' '### Windows, for players'; do
  body=$(awk -v s="$section" '$0 == s { on = 1; next } on && /^#/ { exit } on' README.md)
  [ -n "$body" ] || fail "README.md has no section \"$section\""
  for said in "\`$name.zip\`" "\`$name\`"; do
    grep -qF -- "$said" <<<"$body" || fail "README.md's \"$section\" does not say $said"
  done
done

echo "== the same zip from a second build in a fresh folder"
rm -rf "$again"
bash tools/package-windows.sh "$again" "$work/dist" >"$work/again.log" 2>&1 ||
  { cat "$work/again.log"; fail "the second build failed"; }
zip2="$work/dist/$name.zip"
if ! cmp -s "$zip" "$zip2"; then
  mkdir "$work/first" "$work/second"
  unzip -q "$zip" -d "$work/first"
  unzip -q "$zip2" -d "$work/second"
  differing=$(diff -rq "$work/first" "$work/second" |
    sed "s|^Files $work/first/\([^ ]*\) and .*|\1|; s|$work/first|the first|; s|$work/second|the second|" |
    paste -sd' ' || true)
  [ -n "$differing" ] || differing="no file; the zips' own fields: $( (diff <(zipinfo -l "$zip" | tail -n +2) \
    <(zipinfo -l "$zip2" | tail -n +2) || true) | head -n6)"
  fail "two builds of one commit give different zips ($(stat -c %s "$zip") and $(stat -c %s "$zip2") bytes): $differing"
fi
echo "release check passed: $zip ($(stat -c %s "$zip") bytes, sha256 $(sha256sum "$zip" | cut -c1-16)…) built twice alike"
