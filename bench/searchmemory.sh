#!/usr/bin/env bash
# Resident memory of the real program on the store-sized database after searches in two screens
# of two libraries: the goods list (MasterDesk) and the purchase form's code box (TradeDesk).
# Run after scripts/bench has made build/bench/store.fdb:   bench/searchmemory.sh [program folder]
# VmRSS is read from /proc after each step, once the screen has answered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VONA_TEST_TMP=$root/build/bench/searchmemory; mkdir -p "$VONA_TEST_TMP"
export FIREBIRD_LOCK=$VONA_TEST_TMP/fblock; mkdir -p "$FIREBIRD_LOCK"
source "$root/tests/e2e/lib.sh" "${1:-$root/build/vona}"
start_display
cp "$root/build/bench/store.fdb" "$APP/data/vona.fdb"
printf '[setup]\nSysExitIdx=0\n' >"$APP/setup.ini"
rss() { echo "$1: $(awk '/VmRSS/ {print $2, $3}' "/proc/$VONA_PID/status")"; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; sleep 0.3; }

"$VONA_DIR/vona" 2>"$WORK/err.txt" &
VONA_PID=$!
login=$(wait_window "系统登录" 60) || fail "no login window: $(cat "$WORK/err.txt")"
focus "$login"
xdotool type --delay 20 "001"; xdotool key Return; sleep 0.2
xdotool type --delay 20 "admin"; xdotool key Return
main=$(wait_window "朗鸥商超管理系统V4.6" 30) || fail "no main window: $(cat "$WORK/err.txt")"
sleep 2
rss "main window"

# The goods list: "基础资料", its first button; a name fragment.
xdotool mousemove --window "$main" 90 388 click 1; sleep 0.5
xdotool mousemove --window "$main" 281 250 click 1
goods=$(wait_window "商品基础资料管理" 60) || fail "no goods list"
sleep 1
focus "$goods"
xdotool type --delay 40 "牛肉"; xdotool key Return; sleep 4
rss "goods list searched"
xdotool key Escape; sleep 1

# The purchase form: "业务处理", "采购进货"; two initials in the code box.
focus "$main"
xdotool mousemove --window "$main" 90 156 click 1; sleep 0.5
xdotool mousemove --window "$main" 605 250 click 1
stock=$(wait_window "采购进货" 30) || fail "no purchase form"
sleep 1
focus "$stock"
xdotool type --delay 60 "kl"; xdotool key Return; sleep 4
rss "purchase code box searched"
kill -TERM "$VONA_PID"; wait_exit "$VONA_PID" 30; VONA_PID=""
