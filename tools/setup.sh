#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing. Safe to run again.
#   tools/setup.sh run    what building and starting the editor needs
#   tools/setup.sh test   that, plus what the test suite needs
set -euo pipefail

profile=${1:-run}

run_pkgs=(build-essential cmake qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
           clang libclang-rt-14-dev)

pkgs=("${run_pkgs[@]}")
if [ "$profile" = test ]; then pkgs+=("${test_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "== 不足しているパッケージをインストールします / installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  cat >&2 <<MSG
管理者権限がありません。root で次を実行してから、もう一度このコマンドを実行してください。
Neither root nor sudo is available. As root, run:
    apt-get install -y ${missing[*]}
then run this command again.
MSG
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
