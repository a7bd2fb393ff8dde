#!/usr/bin/env bash
# Plays the demo: fullscreen where there is a display; where there is none, captures the whole demo to
# tessary.mp4 in the repository's root and says where it is. Extra arguments go to the player
# (./run.sh --window).
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target tessary tessary-assets >/dev/null
# The production's Data folder, built from the sources in assets/ into build/Data (a few minutes the first time;
# afterwards only what changed is rebuilt).
build/tessary-assets --out build

# Until the player is pointed at build/Data, Data/ at the root is the fixture production.
[ -e Data ] || ln -s tests/fixtures/Data Data
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tessary "$@"
else
  film="$PWD/tessary.mp4"
  echo "run.sh: no display: capturing the demo to $film" >&2
  build/tessary --capture "$film" "$@"
  echo "run.sh: the demo is in $film" >&2
fi
