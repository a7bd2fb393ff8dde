#!/usr/bin/env bash
# Plays the demo: fullscreen where there is a display, otherwise captured to tessary.mp4.
# Extra arguments go to the player (./run.sh --window).
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target tessary >/dev/null

data=tests/fixtures
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tessary --data "$data" "$@"
else
  echo "run.sh: no display; capturing the demo to $PWD/tessary.mp4" >&2
  SDL_VIDEODRIVER=offscreen exec build/tessary --data "$data" --capture tessary.mp4 "$@"
fi
