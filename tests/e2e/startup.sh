#!/usr/bin/env bash
# The real program under Xvfb: no database, a created database, one instance only, the login.
source "$(dirname "$0")/lib.sh" "$1"
start_display

# Without a database the program ends at once: no window, one line on standard error.
rc=0
timeout 30 "$VONA_DIR/vona" 2>"$WORK/err.txt" || rc=$?
[ "$rc" = 1 ] || fail "no database: exit code $rc"
grep -q "data/vona.fdb" "$WORK/err.txt" || fail "no database: stderr does not name the file: $(cat "$WORK/err.txt")"
[ "$(count_windows 'vona|朗鸥|系统')" = 0 ] || fail "no database: a window stayed open"
pass "no database: ends without a window and says why"

"$VONA_DIR/vona-admin" create --admin-password e2e-secret >/dev/null || fail "vona-admin create"
[ -f "$APP/data/vona.fdb" ] || fail "vona-admin did not write data/vona.fdb"
printf '[setup]\nSysExitIdx=1\nDBBackDirectory=%s\n' "$APP/dbbak" >"$APP/setup.ini"

"$VONA_DIR/vona" 2>"$WORK/vona.err" &
VONA_PID=$!
login=$(wait_window "系统登录" 60) || fail "the login window did not appear: $(cat "$WORK/vona.err")"
pass "start-up reaches the login window"

# A second copy ends silently while the first runs.
rc=0
timeout 30 "$VONA_DIR/vona" || rc=$?
[ "$rc" = 0 ] || fail "second instance: exit code $rc"
[ "$(count_windows '^系统登录$')" = 1 ] || fail "second instance opened a window"
pass "a second instance ends silently"

# Log in with the keyboard alone.
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
sleep 0.3
xdotool type --delay 40 "001"
xdotool key Return
sleep 0.3
xdotool type --delay 40 "e2e-secret"
xdotool key Return
main=$(wait_window "朗鸥商超管理系统V4.6" 30) || fail "the main window did not appear after login"
pass "login shows the main window"

# F2 closes the main window; SysExitIdx 1 writes a backup first.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --window "$main" F2
wait_exit "$VONA_PID" 60
rc=$EXIT_RC
VONA_PID=""
[ "$rc" = 0 ] || fail "closing the main window: exit code $rc"
ls "$APP"/dbbak/*.fbk >/dev/null 2>&1 || fail "no backup was written on exit"
pass "closing the main window writes the exit backup and ends the program"

# A termination signal ends the program in order instead of hanging in the database engine.
"$VONA_DIR/vona" 2>>"$WORK/vona.err" &
VONA_PID=$!
wait_window "系统登录" 60 >/dev/null || fail "the login window did not appear the second time"
kill -TERM "$VONA_PID"
wait_exit "$VONA_PID" 30
rc=$EXIT_RC
[ "$rc" != 124 ] || fail "SIGTERM did not end the program"
VONA_PID=""
pass "SIGTERM ends the program"
echo "e2e startup: all passed"
