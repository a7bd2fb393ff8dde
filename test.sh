#!/usr/bin/env bash
# Builds everything and runs every test: the Release build, the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), a short run of each fuzz target from that build, the tests that use threads
# under ThreadSanitizer, and the web build with its tests in headless Chromium (compared with the Release build's
# native references).
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# intercept_tls_get_addr=0: the sanitizer runtime's tracking of dynamic TLS (the GL driver's, dlopen'ed) records
# a bogus block on this glibc now and then, and the leak checker then crashes while scanning it ("Tracer caught
# signal 11"). Without the tracking, dynamic TLS is simply not scanned; our own code has none.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

stage() { echo "== $1 (at ${SECONDS} s)"; }
# Runs a build and, while it runs, names every 30 s the files still being compiled: under the sanitizers or for
# the fuzzer a single compile can take minutes, and make prints nothing until it is done.
watched() {
  "$@" &
  local build=$! waited=0 busy
  while kill -0 "$build" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    if [ $((waited % 30)) -eq 0 ]; then
      busy=$(scripts/compiling.sh | tr '\n' ' ')
      [ -z "$busy" ] || echo "-- still compiling after ${waited} s: $busy"
    fi
  done
  wait "$build"
}

# One build serves the sanitizers and the fuzz targets: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzzer's coverage hooks in every object (the fuzz targets link libFuzzer; the tests do not).
stage "sanitizer build (build-asan, with the fuzz targets)"
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DTESSARY_FUZZ=ON -DTESSARY_BENCH=OFF >/dev/null
watched cmake --build build-asan -j"$jobs"
stage "sanitizer tests"
# Whole runs through the real GL device (suites named WholeRun*) spend their time in Mesa, which the
# sanitizers do not see; they run in the Release pass below. The director's whole run on the recording device
# stays in.
(cd build-asan && ctest --output-on-failure -j"$jobs" -E WholeRun)

stage "fuzz targets"
for source in fuzz/*.cpp; do
  name=$(basename "${source%.cpp}")
  mkdir -p "build-asan/corpus-$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "-- fuzz_$name (10 s)"
  build-asan/"fuzz_$name" -max_total_time=10 -print_final_stats=0 "build-asan/corpus-$name" "${seeds[@]}" \
    2> "build-asan/fuzz_$name.log" || { tail -n 40 "build-asan/fuzz_$name.log"; exit 1; }
done

stage "thread sanitizer build (build-tsan)"
# Only what the tests that use threads need: the renderer's workers, the capture's frame writer (in the player
# the capture tests run), the painter's and the asset builder's worker pools (in the tools their tests run), and
# the live sound output's callback thread.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DTESSARY_TSAN=ON \
      -DTESSARY_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target tessary test_raster test_paint test_capture test_sound test_assets
stage "thread sanitizer tests"
# A report fails the test that made it: in the test program itself, or through the exit code of a program it runs.
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ctest --output-on-failure -j"$jobs" \
   -R '^(raster[.]Renderer|paint[.](Painter|PaintTool|PreviewTool)|capture[.]CaptureFailures|sound[.]Live|assets[.]AssetsProgram)[.]')

stage "release build (build)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
stage "web build (build-web)"
[ -f build-web/CMakeCache.txt ] || emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$jobs"
stage "browser tests"
# The browser tests' packages (puppeteer-core), exactly as the lockfile pins them: installed when missing or
# when the lockfile changed since.
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
fi
node --test tests/web/

# Last, so that the run ends with CTest's summary.
stage "release tests"
(cd build && ctest --output-on-failure -j"$jobs")
