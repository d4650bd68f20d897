#!/usr/bin/env bash
# The start-up on the store-sized database, as the store sees it, under Xvfb: from launch to the
# login window and from the login's Enter to the main window, five runs (RUNS=n for another
# count), then the medians. Run after scripts/bench has made build/bench/store.fdb and
# scripts/build has made the whole program folder (the module libraries included):
#   bench/startup.sh [program folder]
# (Windows are polled every 0.05 s, so each figure is at most that much late.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$root/build/vona}
# Without its libraries the program shows no login window at all; say what is missing instead.
for lib in LoginDesk MasterDesk TradeDesk TradeSettle MemberDesk PromoDesk SysConf Pos DbKit; do
  [ -e "$prog/$lib.so" ] || { echo "startup: $prog/$lib.so is missing: build the whole program (scripts/build)" >&2; exit 1; }
done
[ -f "$root/build/bench/store.fdb" ] || { echo "startup: no build/bench/store.fdb: run scripts/bench first" >&2; exit 1; }
export VONA_TEST_TMP=$root/build/bench/startup; mkdir -p "$VONA_TEST_TMP"
export FIREBIRD_LOCK=$VONA_TEST_TMP/fblock; mkdir -p "$FIREBIRD_LOCK"
source "$root/tests/e2e/lib.sh" "$prog"
start_display
cp "$root/build/bench/store.fdb" "$APP/data/vona.fdb"
printf '[setup]\nSysExitIdx=0\n' >"$APP/setup.ini"
ms() { date +%s%3N; }
# The first visible window titled $1, polled every 0.05 s for at most $2 seconds.
wait_fast() {
  local id
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
# A first start brings an older database up to the schema: not a start a store sees every day.
"$VONA_DIR/vona" 2>"$WORK/err.txt" &
VONA_PID=$!
wait_fast "系统登录" 600 >/dev/null || fail "no login window: $(cat "$WORK/err.txt")"
kill -TERM "$VONA_PID"; wait_exit "$VONA_PID" 30; VONA_PID=""
logins=() mains=()
for i in $(seq "${RUNS:-5}"); do
  rm -rf "${WORK:?}/tmp"/*
  t0=$(ms)
  "$VONA_DIR/vona" 2>"$WORK/err.txt" &
  VONA_PID=$!
  login=$(wait_fast "系统登录" 60) || fail "no login window: $(cat "$WORK/err.txt")"
  t1=$(ms)
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  sleep 0.5
  xdotool type --delay 20 "001"; xdotool key Return; sleep 0.2
  xdotool type --delay 20 "admin"   # the generated database's administrator password
  t2=$(ms)
  xdotool key Return
  wait_fast "朗鸥商超管理系统V4.6" 30 >/dev/null || fail "no main window: $(cat "$WORK/err.txt")"
  t3=$(ms)
  echo "run $i (load $(cut -d' ' -f1 /proc/loadavg)): launch to login $((t1 - t0)) ms, login to main window $((t3 - t2)) ms"
  logins+=($((t1 - t0))); mains+=($((t3 - t2)))
  kill -TERM "$VONA_PID"; wait_exit "$VONA_PID" 30; VONA_PID=""
done
echo "median: launch to login $(printf '%s\n' "${logins[@]}" | median) ms, login to main window $(printf '%s\n' "${mains[@]}" | median) ms"
