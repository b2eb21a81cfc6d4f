#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh run

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRUT_BUILD_APP=ON -DMIRUT_BUILD_TESTS=OFF -DMIRUT_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"${MIRUT_JOBS:-$(nproc)}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
ビルドは完了しましたが、画面 (X11/Wayland のディスプレイ) が見つからないため起動できません。
デスクトップのターミナルから実行するか、DISPLAY を設定してください。
仮想の画面で動かすには、xvfb を入れて (apt install xvfb、root でなければ sudo を付けて) xvfb-run bash tools/run.sh としてください。
Built, but there is no display to show the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run this from a desktop session, or set DISPLAY. For a virtual display, install xvfb
(apt install xvfb, through sudo unless root) and run: xvfb-run bash tools/run.sh
The program is at: $(pwd)/build/src/app/mirut_e
MSG
  exit 1
fi

exec build/src/app/mirut_e
