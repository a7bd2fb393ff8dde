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
  # image loading, the system font
  libstb-dev libturbojpeg0-dev fonts-liberation
  # capture and asset building: voices, music from a score (synthesiser and General MIDI soundfont)
  ffmpeg espeak-ng sox libfluidsynth-dev fluid-soundfont-gm
  # photos the pictures are painted from (read at asset-build time, never copied)
  lxqt-themes mate-backgrounds
  # tests, fuzzing, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb
)

missing=()
for p in "${packages[@]}"; do
  # dpkg-query prints "install ok installed" only for a fully installed package
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
