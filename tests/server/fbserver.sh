#!/usr/bin/env bash
# A private Firebird server for the multi-workstation tests: its own root folder with its own
# configuration, security database, lock folder and port, so it never meets the machine's own
# server (the Debian service) nor another test's.
#
#   fbserver.sh start DIR PASSWORD   starts a server on a free port; prints the port
#   fbserver.sh stop DIR             stops it and waits until it is gone
#   fbserver.sh resume DIR           starts the stopped server again on its port (an outage ends)
#
# DIR holds everything (root/, lock/, tmp/, server.pid, server.port, server.log); SYSDBA's
# password on this server is PASSWORD.
set -euo pipefail
FBHOME=/usr/lib/x86_64-linux-gnu/firebird/3.0
SECURITY=/var/lib/firebird/3.0/system/security3.fdb
SERVER=/usr/sbin/firebird

cmd=${1:?start or stop}
dir=${2:?folder}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

listening() {
  python3 - "$1" <<'PY'
import socket, sys
s = socket.socket()
s.settimeout(0.3)
try:
    s.connect(("127.0.0.1", int(sys.argv[1])))
    print("yes")
except OSError:
    pass
PY
}

case "$cmd" in
start)
  password=${3:?password}
  for need in "$SERVER" "$SECURITY"; do
    [ -e "$need" ] || { echo "fbserver: $need is missing (package firebird3.0-server)" >&2; exit 1; }
  done
  mkdir -p "$dir/root" "$dir/lock" "$dir/tmp"
  dir=$(cd "$dir" && pwd)
  root=$dir/root
  ln -sfn "$FBHOME/plugins" "$root/plugins"
  ln -sfn "$FBHOME/intl" "$root/intl"
  ln -sfn "$FBHOME/firebird.msg" "$root/firebird.msg"
  cp "$FBHOME/plugins.conf" "$root/plugins.conf"
  : > "$root/databases.conf"
  cp "$SECURITY" "$dir/security3.fdb"
  port=$(free_port)
  cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
DatabaseAccess = Full
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
CONF
  export FIREBIRD=$root FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp
  # The security database is opened in-process (embedded, with this root's configuration)
  # to give SYSDBA the password.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
    "$(printf '%s' "$password" | sed "s/'/''/g")" |
    isql-fb -q -user SYSDBA "$dir/security3.fdb" > "$dir/isql.log" 2>&1 ||
    { echo "fbserver: cannot set the password in $dir/security3.fdb" >&2; cat "$dir/isql.log" >&2; exit 1; }
  echo "$port" > "$dir/server.port"
  exec bash "$0" resume "$dir"
  ;;
resume)
  dir=$(cd "$dir" && pwd)
  root=$dir/root
  port=$(cat "$dir/server.port")
  export FIREBIRD=$root FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp
  setsid "$SERVER" -p "$port" -e "$root" -el "$dir/lock" -em "$root" >> "$dir/server.log" 2>&1 < /dev/null &
  echo $! > "$dir/server.pid"
  for _ in $(seq 1 100); do
    if [ -n "$(listening "$port")" ]; then
      echo "$port"
      exit 0
    fi
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "fbserver: the server did not start (see $dir/server.log)" >&2
  cat "$dir/server.log" >&2 || true
  "$0" stop "$dir" || true
  exit 1
  ;;
stop)
  [ -f "$dir/server.pid" ] || exit 0
  pid=$(cat "$dir/server.pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
  ;;
*)
  echo "usage: fbserver.sh start DIR PASSWORD | stop DIR | resume DIR" >&2
  exit 2
  ;;
esac
