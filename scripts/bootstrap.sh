#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tessary need.
# Idempotent: prints nothing and touches nothing when every package is present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # window, GL entry points, GL on the CPU where there is no GPU
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libgbm1
  # sound: MP3 decoding, and MP3 encoding for tests and asset building
  libmpg123-dev libmp3lame-dev
  # loudness (EBU R128) of the mastered sounds and of the demo's mix, at asset-build time
  libebur128-dev
  # image loading, the system font
  libstb-dev libturbojpeg0-dev fonts-liberation
  # capture and asset building: voices, music from a score (synthesiser and General MIDI soundfont)
  ffmpeg espeak-ng sox libfluidsynth-dev fluid-soundfont-gm
  # photos the pictures are painted from (read at asset-build time, never copied)
  lxqt-themes mate-backgrounds
  # tests, fuzzing, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb
  # the web build (WebAssembly), its server and its tests in a headless browser (driven from Node.js)
  emscripten chromium nodejs
)

missing=()
for p in "${packages[@]}"; do
  # dpkg-query prints "install ok installed" only for a fully installed package
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
# npm installs the browser tests' packages. Some Node.js builds carry their own npm; Debian's comes apart.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
lock_wait_seconds=300

# apt-get with the given arguments. While another apt-get or dpkg holds the package lock (on a fresh machine the
# system often runs its own update first), waits for it and says so, for up to lock_wait_seconds; any other
# failure ends at once with apt-get's own message and exit code.
apt_get() {
  local errors status waited=0
  errors=$(mktemp)
  while :; do
    status=0
    "${sudo[@]}" env LC_ALL=C apt-get "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ]; then
      rm -f "$errors"
      return 0
    fi
    if [ "$waited" -ge "$lock_wait_seconds" ] ||
       ! grep -q -e 'Could not get lock' -e 'Unable to acquire the dpkg frontend lock' -e 'Unable to lock' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      [ "$waited" -ge "$lock_wait_seconds" ] &&
        echo "bootstrap: the package lock was still held after $((lock_wait_seconds / 60)) minutes; try again later" >&2
      return "$status"
    fi
    [ "$waited" -eq 0 ] &&
      echo "bootstrap: another apt-get or dpkg holds the package lock; waiting for it (up to $((lock_wait_seconds / 60)) minutes)" >&2
    sleep 5
    waited=$((waited + 5))
  done
}

echo "bootstrap: installing ${missing[*]} (this takes a few minutes)" >&2
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
