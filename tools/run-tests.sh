#!/usr/bin/env bash
# One command from a fresh Debian 12 machine (as root) to a full test run:
# installs what is missing, builds everything and runs every test, then runs
# them a second time built with AddressSanitizer and UndefinedBehaviorSanitizer,
# leak checking on (build-asan/; KF_SANITIZED=0 leaves that run out). It
# fails when either run fails, and both runs' CTest summaries are printed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup-debian.sh" || exit 1

build=${KF_BUILD_DIR:-$here/build}
asan=${KF_ASAN_BUILD_DIR:-$here/build-asan}
jobs=$(nproc)

status=0
plain=not-run
sanitized=not-run

if KF_BUILD_DIR=$build bash "$here/tools/build.sh" \
  && ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"; then
  plain=passed
else
  plain=FAILED
  status=1
fi

if [[ ${KF_SANITIZED:-1} == 1 ]]; then
  # Benchmarks are not run by the tests, so the sanitized build leaves them
  # out; -O1 with line tables only builds faster than -O2 -g
  # and still names the file and line of every report.
  if KF_BUILD_DIR=$asan bash "$here/tools/build.sh" -DKINFOLIO_SANITIZE=ON -DKINFOLIO_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    && ctest --test-dir "$asan" --output-on-failure -j "$jobs" "$@"; then
    sanitized=passed
  else
    sanitized=FAILED
    status=1
  fi
fi

echo "run-tests: build/ tests $plain; sanitized build-asan/ tests $sanitized"
exit $status
