#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing. Safe to run again.
#   tools/setup.sh run    what building and starting the editor needs, and making its Debian package
#   tools/setup.sh test   that, plus what the test suite needs
set -euo pipefail

profile=${1:-run}

run_pkgs=(build-essential file cmake nlohmann-json3-dev qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox x11-utils
           clang libclang-rt-14-dev
           wine wine64 g++-mingw-w64-x86-64 locales
           dpkg-dev ninja-build xdotool xclip appstream desktop-file-utils python3 zip unzip)

pkgs=("${run_pkgs[@]}")
if [ "$profile" = test ]; then pkgs+=("${test_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The Win32 tests run under Wine in a Japanese locale, so that the ANSI code page is 932;
# without the glibc locale Wine silently falls back to code page 1252.
need_locale=no
if [ "$profile" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  need_locale=yes
fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_locale" = no ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  cat >&2 <<MSG
管理者権限がありません。root で次を実行してから、もう一度このコマンドを実行してください。
Neither root nor sudo is available. As root, run:
MSG
  if [ ${#missing[@]} -gt 0 ]; then
    echo "    apt-get install -y ${missing[*]}" >&2
  fi
  if [ "$need_locale" = yes ]; then
    echo "    echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen" >&2
  fi
  echo "then run this command again." >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "== 不足しているパッケージをインストールします / installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$need_locale" = yes ]; then
  echo "== ロケール ja_JP.UTF-8 を生成します / generating the ja_JP.UTF-8 locale"
  if grep -qE '^# *ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
    "${as_root[@]}" sed -i -E 's/^# *(ja_JP\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  elif ! grep -qE '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen >/dev/null
fi
