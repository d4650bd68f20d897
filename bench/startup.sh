#!/usr/bin/env bash
# The start-up on the store-sized database, as the store sees it, under Xvfb: from launch to the
# login window and from the login's Enter to the main window, five runs. Run after scripts/bench
# has made build/bench/store.fdb:   bench/startup.sh
# (Windows are polled every 0.2 s, so each figure is at most that much late.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VONA_TEST_TMP=$root/build/bench/startup; mkdir -p "$VONA_TEST_TMP"
export FIREBIRD_LOCK=$VONA_TEST_TMP/fblock; mkdir -p "$FIREBIRD_LOCK"
source "$root/tests/e2e/lib.sh" "$root/build/vona"
start_display
cp "$root/build/bench/store.fdb" "$APP/data/vona.fdb"
printf '[setup]\nSysExitIdx=0\n' >"$APP/setup.ini"
ms() { date +%s%3N; }
for i in 1 2 3 4 5; do
  rm -rf "${WORK:?}/tmp"/*
  t0=$(ms)
  "$VONA_DIR/vona" 2>"$WORK/err.txt" &
  VONA_PID=$!
  login=$(wait_window "系统登录" 60) || fail "no login window: $(cat "$WORK/err.txt")"
  t1=$(ms)
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  sleep 0.5
  xdotool type --delay 20 "001"; xdotool key Return; sleep 0.2
  xdotool type --delay 20 "admin"   # the generated database's administrator password
  t2=$(ms)
  xdotool key Return
  wait_window "朗鸥商超管理系统V4.6" 30 >/dev/null || fail "no main window: $(cat "$WORK/err.txt")"
  t3=$(ms)
  echo "run $i: launch to login $((t1 - t0)) ms, login to main window $((t3 - t2)) ms"
  kill -TERM "$VONA_PID"; wait_exit "$VONA_PID" 30; VONA_PID=""
done
