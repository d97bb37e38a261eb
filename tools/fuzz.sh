#!/usr/bin/env bash
# Builds one fuzz target with libFuzzer (clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for SECONDS on a
# copy of its committed corpus. Findings are written to
# build-fuzz/findings/TARGET/; copy each one into fuzz/corpus/TARGET/ once
# it is fixed. Extra arguments go to the fuzzer (e.g. -runs=10000000).
#   tools/fuzz.sh album_reply 60
# Needs clang-14 libfuzzer-14-dev libclang-rt-14-dev (not needed by CI,
# which replays the corpora with the ordinary compiler).
set -euo pipefail
if (($# < 2)); then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
  ls "$(dirname "$0")/../fuzz/corpus" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=$2
shift 2
build=${KF_FUZZ_BUILD_DIR:-$here/build-fuzz}
if [[ ! -d $here/fuzz/corpus/$target ]]; then
  echo "fuzz: no target $target" >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" \
    -DKINFOLIO_FUZZ=ON -DKINFOLIO_BUILD_BENCH=OFF
fi
cmake --build "$build" --target "fuzz_$target" -j "$(nproc)"

work=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$work" "$findings"
cp -n "$here/fuzz/corpus/$target/"* "$work/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export G_SLICE=always-malloc
export QT_QPA_PLATFORM=offscreen
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$work" "$here/fuzz/corpus/$target"
