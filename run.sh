#!/usr/bin/env bash
# Plays the demo: fullscreen where there is a display; where there is none, captures the whole demo to
# tessary.mp4 in the repository's root and says where it is. Extra arguments go to the player
# (./run.sh --window).
#
# ./run.sh --web builds the web player instead (WebAssembly, into build-web/player, with the production's Data
# beside it) and serves it on 127.0.0.1, printing the address to open in a browser; extra arguments go to the
# server (./run.sh --web --port 8080). Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")"
web=
if [ "${1:-}" = "--web" ]; then
  web=1
  shift
fi
scripts/bootstrap.sh

# The build shows one line per stage and the build's own percentage; its full output goes to a log that a
# failure names.
mkdir -p build
log=build/run-build.log
: >"$log"
failed() {
  echo "run.sh: $1 failed; the full log is $log, and its last lines follow:" >&2
  tail -n 30 "$log" >&2
  exit 1
}
# Shows the percentage of make's "[ 42%]" lines for the target being built: in place on a terminal, else a line
# per tenth. When the build says nothing for a while (a long compile), it names what is being compiled.
progress() {
  local label=$1 line percent shown=-1 status quiet=0 busy
  while :; do
    if IFS= read -r -t 5 line; then
      quiet=0
      [[ $line =~ ^\[\ *([0-9]+)%\] ]] || continue
      percent=${BASH_REMATCH[1]}
      # Make's count restarts for the dependencies it visits: never show it going back.
      [ "$percent" -gt "$shown" ] || continue
      if [ -t 2 ]; then
        printf '\rrun.sh: building %s: %3d%%\033[K' "$label" "$percent" >&2
      elif [ $((percent / 10)) -gt $((shown / 10)) ] || [ "$shown" -lt 0 ]; then
        echo "run.sh: building $label: $percent%" >&2
      fi
      shown=$percent
    else
      status=$?
      [ "$status" -gt 128 ] || break  # the end of the build's output
      quiet=$((quiet + 5))
      busy=$(scripts/compiling.sh | tr '\n' ' ')
      [ -n "$busy" ] || continue
      if [ -t 2 ]; then
        printf '\rrun.sh: building %s: %3d%%, compiling %s\033[K' "$label" "$((shown < 0 ? 0 : shown))" "${busy:0:90}" >&2
      elif [ $((quiet % 30)) -eq 0 ]; then
        echo "run.sh: building $label: still compiling $busy" >&2
      fi
    fi
  done
  if [ -t 2 ] && [ "$shown" -ge 0 ]; then printf '\n' >&2; fi
  return 0
}
# build WHAT TARGET [DIR]: builds TARGET in DIR (default build/), showing its progress as WHAT.
build() {
  cmake --build "${3:-build}" -j"$(nproc)" --target "$2" 2>&1 | tee -a "$log" | progress "$1" || failed "building $1"
}
echo "run.sh: configuring the build (full log: $log)" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1 || failed "configuring the build"
build "the player" tessary
build "the asset builder (tessary-assets)" tessary-assets

# The production's Data folder, built from the sources in assets/ into build/Data (a few minutes the first time;
# afterwards only what changed is rebuilt).
build/tessary-assets --out build || { echo "run.sh: building the production's Data folder failed" >&2; exit 1; }

if [ -n "$web" ]; then
  # Debian's emscripten finds its JavaScript modules only through NODE_PATH.
  export NODE_PATH=/usr/share/nodejs
  echo "run.sh: configuring the web build (full log: $log)" >&2
  [ -f build-web/CMakeCache.txt ] ||
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1 || failed "configuring the web build"
  build "the web player" tessary build-web
  build "the web player's page" tessary-page build-web
  node web/stage-production.mjs build/Data build-web/player >&2 ||
    { echo "run.sh: putting the production beside the web player failed" >&2; exit 1; }
  echo "run.sh: the web player is in build-web/player (any static host will do: see README.md)" >&2
  exec node web/serve.mjs "$@" build-web/player
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tessary --data build "$@"
else
  film="$PWD/tessary.mp4"
  echo "run.sh: no display: capturing the demo to $film" >&2
  build/tessary --data build --capture "$film" "$@"
  echo "run.sh: the demo is in $film" >&2
fi
