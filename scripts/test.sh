#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite (benchmarks excluded).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
# Widget tests need a display; everything else runs without one.
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
cd "$build"
xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -LE benchmark -j "$(nproc)"
