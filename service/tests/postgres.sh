#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL server for the album service's
# tests: a new cluster in a temporary folder, listening on 127.0.0.1 on a
# free port only. "start STATE" writes the folder and port to the file STATE;
# "stop STATE" stops that server and removes its folder.
# Without PostgreSQL installed, start fails (the tests that need it fail too).
set -euo pipefail

action=${1:?start or stop}
state=${2:?state file}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $action in
start)
  if [[ -z $bin || ! -x $bin/initdb ]]; then
    echo "postgres.sh: PostgreSQL is not installed (apt-get install postgresql)" >&2
    exit 1
  fi
  if [[ -f $state ]]; then "$0" stop "$state" || true; fi
  dir=$(mktemp -d /tmp/albumd-pg.XXXXXX)
  chmod 755 "$dir"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -h 127.0.0.1 -c fsync=off" start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  printf '%s\n%s\n' "$dir" "$port" >"$state"
  echo "PostgreSQL on 127.0.0.1:$port ($dir)"
  ;;
stop)
  [[ -f $state ]] || exit 0
  dir=$(sed -n 1p "$state")
  if [[ -d $dir/data ]]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  [[ $dir == /tmp/albumd-pg.* ]] && rm -rf "$dir"
  rm -f "$state"
  ;;
*)
  echo "usage: postgres.sh start|stop STATE" >&2
  exit 2
  ;;
esac
