#!/usr/bin/env bash
# Builds the Debian package as the README says (cpack -G DEB), checks what it holds and what it
# depends on, unpacks it into a temporary folder and runs what it installed there: mirut_cli on
# a save, and the editor started once on a private X server, headless, finding a running copy's
# single-instance guard, which it reports before it ends cleanly.
#   bash tools/test-package.sh [BUILD]   (default build-deb)
# BUILD may hold the tests and benchmarks as well (tools/test.sh hands over the folder its suite
# was built in): they install nothing, so the package is the same and its objects are built once.
# Part of tools/test.sh; runs on its own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${MIRUT_JOBS:-$(nproc)}
build=${1:-build-deb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package check failed: $*" >&2
  exit 1
}

# A folder configured before keeps whether it builds the tests and benchmarks.
extra=()
[ -f "$build/CMakeCache.txt" ] || extra=(-DMIRUT_BUILD_TESTS=OFF -DMIRUT_BUILD_BENCH=OFF)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIRUT_BUILD_APP=ON -DMIRUT_WERROR=ON "${extra[@]}" >/dev/null
# The release build as the README gives it, warnings as errors.
# Its output only when it fails.
log=$(cmake --build "$build" -j"$jobs" 2>&1) || { printf '%s\n' "$log"; fail "the release build failed"; }
rm -f "$build"/mirut-e_*.deb
log=$(cd "$build" && cpack -G DEB 2>&1) || { printf '%s\n' "$log"; fail "cpack failed"; }
debs=("$build"/mirut-e_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}
echo "package $deb: $(stat -c %s "$deb") bytes"

# What it holds: the program with its help file beside it (and a link in bin/), the tool, the
# desktop entry, the icons, the AppStream description, the copyright file; nothing else.
contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
expected=(
  ./usr/bin/mirut_cli
  "./usr/bin/mirut_e -> ../lib/mirut_e/mirut_e"
  ./usr/lib/mirut_e/mirut_e
  ./usr/lib/mirut_e/mirut_e.HLP
  ./usr/share/applications/mirut_e.desktop
  ./usr/share/doc/mirut-e/copyright
  ./usr/share/metainfo/jp.qev.mirut_e.metainfo.xml
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/mirut_e.png")
done
for entry in "${expected[@]}"; do
  grep -qxF "$entry" <<<"$contents" || fail "no $entry in the package"
done
unexpected=$(grep -v '/$' <<<"$contents" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "the package holds more than it should: $unexpected"

# What it needs: Qt 6 Widgets and the libraries found by dpkg-shlibdeps, and what Qt loads at run
# time. Each must be satisfied here, where the program is built and run.
info=$(dpkg-deb -I "$deb")
printf '%s\n' "$info" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Installed-Size\):/  \1:/p'
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins qt6-translations-l10n \
           fonts-ipafont-gothic; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "it does not depend on $dep: $depends"
done
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  clause=${clause# }
  name=${clause%% *}
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null || true)
  [[ $installed == "install ok installed "* ]] || fail "$name is not installed here"
  if [[ $clause =~ \((..?)\ (.+)\) ]]; then
    op=${BASH_REMATCH[1]}
    case $op in '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;; esac
    dpkg --compare-versions "${installed##* }" "$op" "${BASH_REMATCH[2]}" ||
      fail "$name ${installed##* } does not satisfy $clause"
  fi
done

# Unpacked as it would be installed, the programs find every library they link.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in "$root/usr/lib/mirut_e/mirut_e" "$root/usr/bin/mirut_cli"; do
  missing=$(ldd "$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program lacks $missing"
done
# The copyright file in Debian's machine-readable format, saying what LICENSE says.
copyright="$root/usr/share/doc/mirut-e/copyright"
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format: $(head -n1 "$copyright")"
holder=$(sed -n 's/^Copyright (c) //p' LICENSE)
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file does not name \"$holder\""
grep -qxF 'Files: *' "$copyright" && grep -qxF 'License: Expat' "$copyright" ||
  fail "the copyright file has no paragraph for every file under the Expat (MIT) licence"
diff <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
     <(sed '1,/^Copyright (c) /d' LICENSE | sed '1{/^$/d}') >/dev/null ||
  fail "the licence text in the copyright file differs from LICENSE"
appstreamcli validate --no-net "$root/usr/share/metainfo/jp.qev.mirut_e.metainfo.xml" >/dev/null ||
  fail "the AppStream description does not validate"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/mirut_e.desktop" || fail "the desktop entry does not validate"
fi

# The tool from the package, on a save: a value set, the .BAK and the history's copy made.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
save="$work/MIRUT01.DAT"
head -c 9642 /dev/zero >"$save"
out=$("$root/usr/bin/mirut_cli" set "$save" item.01=7 hero.money=99999999) || fail "mirut_cli set failed: $out"
[ "$out" = "データを書き換えました。" ] || fail "mirut_cli said: $out"
[ "$(od -An -tu1 -j4800 -N1 "$save" | tr -d ' ')" = 7 ] || fail "mirut_cli did not write item.01"
[ -f "$work/MIRUT01.BAK" ] || fail "mirut_cli made no .BAK"
"$root/usr/bin/mirut_cli" backups "$save" | grep -q '最初のコピー' || fail "mirut_cli keeps no history copy"
"$root/usr/bin/mirut_cli" --help | grep -q '^Exit status:' || fail "mirut_cli --help"

# The editor, started as a second copy: another one holds the guard (the lock the program takes
# in its runtime folder), so it says so in a box captioned with its name, and Enter ends it with
# status 0. Qt's offscreen platform would wait for that box for ever; the X server is as headless
# and the platform plugin is the one players use.
runtime="$work/runtime"
mkdir -m 700 "$runtime" "$runtime/mirut_e"
exec 9>"$runtime/mirut_e/AppMutex.lock"
flock -n 9 || fail "the guard could not be held"
cat >"$work/second-copy.sh" <<'EOF'
#!/usr/bin/env bash
"$1" 9>&- 2>"$2" &
program=$!
for _ in $(seq 200); do
  box=$(xdotool search --onlyvisible --name '^Mirut_e$' 2>/dev/null | head -n1 || true)
  [ -n "$box" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$box" ]; then
  kill "$program" 2>/dev/null
  echo "no box captioned Mirut_e appeared" >&2
  exit 1
fi
xdotool windowfocus --sync "$box" key Return
timeout 20 tail --pid="$program" -f /dev/null || { kill "$program"; echo "Enter did not end it" >&2; exit 1; }
wait "$program"
EOF
rc=0
env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash "$work/second-copy.sh" "$root/usr/bin/mirut_e" "$work/stderr" || rc=$?
exec 9>&-
[ "$rc" -eq 0 ] || fail "the unpacked editor ended with $rc: $(cat "$work/stderr" 2>/dev/null)"
echo "package check passed"
