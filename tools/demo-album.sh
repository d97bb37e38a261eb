#!/usr/bin/env bash
# A local album service for trying the booth's upload: albumd and an FTP
# server (pyftpdlib) on 127.0.0.1, free ports, one demo account.
#
#   tools/demo-album.sh start [DIR]   starts both, waits until they answer,
#                                     prints the booth's [album] settings and
#                                     writes them to DIR/album-settings.ini
#   tools/demo-album.sh stop [DIR]    stops what start started (by its ids)
#
# DIR defaults to build/album-demo. Demo account: demo / demo1234.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KF_BUILD_DIR:-$here/build}
action=${1:-start}
dir=${2:-$build/album-demo}
albumd=${ALBUMD:-$build/service/albumd}
python=/usr/bin/python3
demo_user=demo
demo_password=demo1234

stop() {
  if [[ -f $dir/pids ]]; then
    while read -r pid; do
      [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    done <"$dir/pids"
    rm -f "$dir/pids"
  fi
}

case $action in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: demo-album.sh start|stop [DIR]" >&2
  exit 2
  ;;
esac

[[ -x $albumd ]] || { echo "demo-album: $albumd is not built" >&2; exit 1; }
$python -c 'import pyftpdlib' 2>/dev/null || { echo "demo-album: pyftpdlib is missing (apt-get install python3-pyftpdlib)" >&2; exit 1; }
stop
mkdir -p "$dir/storage" "$dir/data" "$dir/site/software"
free_port() { $python -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
ftp_port=$(free_port)
ftp_user=booth01
ftp_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' | cut -c1-10)

cat >"$dir/albumd.ini" <<INI
[server]
address=127.0.0.1
albumport=0
httpport=0

[storage]
folder=storage

[data]
folder=data

[site]
folder=site
INI

if ! "$albumd" list-uploads --config "$dir/albumd.ini" >/dev/null; then
  echo "demo-album: albumd cannot open its database" >&2
  exit 1
fi
"$albumd" add-user "$demo_user" "$demo_password" --config "$dir/albumd.ini" >/dev/null 2>&1 || true

"$albumd" serve --config "$dir/albumd.ini" >"$dir/albumd.log" 2>&1 &
echo $! >>"$dir/pids"
$python -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -u "$ftp_user" -P "$ftp_password" -d "$dir/storage" -w \
  >"$dir/ftp.log" 2>&1 &
echo $! >>"$dir/pids"

for _ in $(seq 100); do
  if grep -q 'album port' "$dir/albumd.log" && (exec 3<>"/dev/tcp/127.0.0.1/$ftp_port") 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if ! grep -q 'album port' "$dir/albumd.log"; then
  cat "$dir/albumd.log" >&2
  stop
  exit 1
fi
album_port=$(sed -n 's/.*album port \([0-9]*\), web port \([0-9]*\).*/\1/p' "$dir/albumd.log")
http_port=$(sed -n 's/.*album port \([0-9]*\), web port \([0-9]*\).*/\2/p' "$dir/albumd.log")

cat >"$dir/album-settings.ini" <<INI
[album]
host=127.0.0.1
port=$album_port
ftpuser=$ftp_user
ftppassword=$ftp_password
ftpport=$ftp_port
ftptls=off
site=http://127.0.0.1:$http_port
INI
cat "$dir/album-settings.ini"
echo "; demo account: $demo_user / $demo_password; photos: http://127.0.0.1:$http_port/"
