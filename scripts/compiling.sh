#!/usr/bin/env bash
# Prints the source files of this repository that a compiler is working on right now, one per line, relative to
# the repository: the build scripts show them while a long compile gives no other sign of life.
root=$(cd "$(dirname "$0")/.." && pwd)
for cmdline in /proc/[0-9]*/cmdline; do
  [ -r "$cmdline" ] || continue
  mapfile -d '' -t args < "$cmdline" 2>/dev/null || continue
  [ ${#args[@]} -gt 0 ] || continue
  case "${args[0]##*/}" in
    c++|g++|g++-*|clang++|clang++-*|clang|clang-*|cc1plus) ;;
    *) continue ;;
  esac
  for a in "${args[@]}"; do
    case "$a" in "$root"/*.cpp | "$root"/*.cc) echo "${a#"$root"/}" ;; esac
  done
done | sort -u
