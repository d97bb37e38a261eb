#!/usr/bin/env bash
# One command from a fresh Debian 12 machine (as root) to a running booth:
# installs what is missing, builds, and starts Kinfolio from the build's
# application folder. Without a camera the test-pattern camera is used;
# without a display the booth runs on a virtual one (Xvfb). While the
# operator's settings still name the shipped example album server, a local
# demo album service (albumd and an FTP server on 127.0.0.1, account
# demo / demo1234) runs beside the booth and ends with it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup-debian.sh"
bash "$here/tools/build.sh"
build=${KF_BUILD_DIR:-$here/build}
app="$build/AppFolder/Kinfolio"

if ! compgen -G "/dev/video*" >/dev/null; then
  echo "run-booth: no camera found, using the test-pattern camera"
  export KINFOLIO_TEST_CAMERA=1
fi
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="$build/test-runtime"
fi
album_host=$(sed -n '/^\[album\]/,/^\[/{s/^host *= *//p}' "$build/AppFolder/data/operator.ini" | tr -d '\r')
if [[ -z "${KINFOLIO_SETTINGS:-}" && ( -z "$album_host" || "$album_host" == *.example ) ]]; then
  demo="$build/album-demo"
  if bash "$here/tools/demo-album.sh" start "$demo"; then
    trap 'bash "$here/tools/demo-album.sh" stop "$demo"' EXIT
    trap 'exit 130' INT TERM
    export KINFOLIO_SETTINGS="$demo/album-settings.ini"
    echo "run-booth: uploads go to the local demo album service (account demo, password demo1234)"
  else
    echo "run-booth: the demo album service did not start; uploads will fail" >&2
  fi
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run-booth: no display, starting the booth on a virtual screen (xvfb-run)"
  xvfb-run -a -s "-screen 0 1024x768x24" "$app" "$@"
else
  "$app" "$@"
fi
