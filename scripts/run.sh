#!/usr/bin/env bash
# Installs what is needed, builds Postbell and starts it on the default
# store: the Maildir named by MAILDIR, else ~/Maildir, seeded with a few
# unread demo messages when it holds no mail. With a display it opens real
# windows; without one it runs on the headless desktop and prints what the
# desktop shows (caption changes, message boxes, pop-ups).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPB_TESTS=OFF -DPB_BENCHMARKS=OFF >/dev/null
cmake --build build/run -j "$(nproc)"

export MAILDIR="${MAILDIR:-$HOME/Maildir}"
bash scripts/seed-demo-maildir.sh "$MAILDIR"
exec build/run/bin/postbell "$@"
