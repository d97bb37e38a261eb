#!/usr/bin/env bash
# Configures and builds the whole project into build/ (or $KF_BUILD_DIR).
# A compiler cache is used when ccache is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KF_BUILD_DIR:-$here/build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KF_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
