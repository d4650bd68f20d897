#!/usr/bin/env bash
# The real program under Xvfb: no database, a created database, one instance only, the login.
source "$(dirname "$0")/lib.sh" "$1"
start_display

# answer_hint LABEL: waits for the "系统提示" box, closes it with Enter.
answer_hint() {
  local box
  box=$(wait_window "系统提示" 30) || fail "$1: no 系统提示 box appeared"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  sleep 0.3
  xdotool key Return
}

# confirm_exit LABEL: presses F2 in the focused main window and answers "确定要退出系统吗？" with
# Yes (the box offers No first); prints the milliseconds since the epoch at the answer.
confirm_exit() {
  local box
  xdotool key F2
  box=$(wait_window "系统提示" 30) || fail "$1: F2 asked nothing"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  sleep 0.3
  xdotool key Tab space
  date +%s%3N
}

# Without a database, or with a file that is no database, the program says so in a box (and
# on standard error, naming the file) and ends with no other window.
for case in missing damaged; do
  [ "$case" = damaged ] && head -c 300000 /dev/urandom >"$APP/data/vona.fdb"
  "$VONA_DIR/vona" 2>"$WORK/err.txt" &
  VONA_PID=$!
  answer_hint "$case database (stderr: $(cat "$WORK/err.txt" 2>/dev/null))"
  wait_exit "$VONA_PID" 30
  rc=$EXIT_RC
  VONA_PID=""
  [ "$rc" = 1 ] || fail "$case database: exit code $rc"
  grep -q "data/vona.fdb" "$WORK/err.txt" || fail "$case database: stderr does not name the file: $(cat "$WORK/err.txt")"
  [ "$(count_windows 'vona|朗鸥|系统')" = 0 ] || fail "$case database: a window stayed open"
  pass "$case database: a 系统提示 box and a line on stderr say why"
done
rm -f "$APP/data/vona.fdb"

# The administrator's password comes on standard input, never on the command line.
printf 'e2e-secret\n' | "$VONA_DIR/vona-admin" create --admin-password-stdin >"$WORK/create.out" ||
  fail "vona-admin create --admin-password-stdin: $(cat "$WORK/create.out")"
! grep -q "e2e-secret" "$WORK/create.out" || fail "vona-admin create printed the password it was given"
[ -f "$APP/data/vona.fdb" ] || fail "vona-admin did not write data/vona.fdb"
printf '[setup]\nSysExitIdx=1\nDBBackDirectory=%s\n' "$APP/dbbak" >"$APP/setup.ini"

"$VONA_DIR/vona" 2>"$WORK/vona.err" &
VONA_PID=$!
login=$(wait_window "系统登录" 60) || fail "the login window did not appear: $(cat "$WORK/vona.err")"
pass "start-up reaches the login window"

# A second copy says the program is running and ends while the first runs on.
"$VONA_DIR/vona" 2>/dev/null &
SECOND_PID=$!
answer_hint "second instance"
wait_exit "$SECOND_PID" 30
rc=$EXIT_RC
[ "$rc" = 0 ] || fail "second instance: exit code $rc"
[ "$(count_windows '^系统登录$')" = 1 ] || fail "second instance opened a window"
pass "a second instance says the program is running"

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

# A store without staff gets the first-start guide over the main window; Escape puts it off.
guide=$(wait_window "开店向导" 30) || fail "a fresh store got no first-start guide"
xdotool windowfocus --sync "$guide"
xdotool key Escape
for _ in $(seq 25); do [ "$(count_windows '^开店向导$')" = 0 ] && break; sleep 0.2; done
[ "$(count_windows '^开店向导$')" = 0 ] || fail "Escape did not put the first-start guide off"
pass "a fresh store gets the first-start guide, and Escape puts it off"

# A page command: "基础资料" on the left, then "商品资料管理" opens the goods list; Escape closes it.
# (Positions are those of the 1366x768 layout, relative to the main window.)
xdotool mousemove --window "$main" 90 388 click 1
sleep 0.5
xdotool mousemove --window "$main" 326 260 click 1
goods=$(wait_window "商品基础资料管理" 30) || fail "the goods list did not open from its page button"
xdotool windowfocus --sync "$goods"
xdotool key Escape
sleep 1
[ "$(count_windows '^商品基础资料管理$')" = 0 ] || fail "Escape did not close the goods list"
pass "a page command opens its form and Escape closes it"

# Lock and unlock: "系统设置" page, "系统锁定"; the operator's password unlocks it.
xdotool mousemove --window "$main" 90 446 click 1
sleep 0.5
xdotool mousemove --window "$main" 840 460 click 1
lock=$(wait_window "系统锁定" 30) || fail "the lock screen did not open"
sleep 1
xdotool windowfocus --sync "$lock"
sleep 0.5
xdotool type --delay 40 "e2e-secret"
# Enter moves on to "解锁", Enter again presses it; checking the hash takes a moment
xdotool key Return
sleep 0.3
xdotool key Return
for _ in $(seq 50); do [ "$(count_windows '^系统锁定$')" = 0 ] && break; sleep 0.2; done
[ "$(count_windows '^系统锁定$')" = 0 ] || fail "the lock screen did not open with the password"
pass "lock and unlock"

# F2 asks, then closes the main window; SysExitIdx 1 hands the backup to a helper that finishes
# it after the program has ended, proves it by a restore and lists it as verified.
xdotool windowfocus --sync "$main"
xdotool key F2
box=$(wait_window "系统提示" 30) || fail "F2 asked nothing"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key Return # the question offers No first
sleep 1
kill -0 "$VONA_PID" 2>/dev/null || fail "answering No to the exit question ended the program"
xdotool windowfocus --sync "$main"
asked=$(confirm_exit "exit with backup")
wait_exit "$VONA_PID" 60
gone=$(date +%s%3N)
rc=$EXIT_RC
VONA_PID=""
[ "$rc" = 0 ] || fail "closing the main window: exit code $rc"
for _ in $(seq 1800); do grep -q "	verified	\|	failed	" "$APP/dbbak/backups.list" 2>/dev/null && break; sleep 0.1; done
safe=$(date +%s%3N)
ls "$APP"/dbbak/*.fbk >/dev/null 2>&1 || fail "no backup was written on exit"
grep -q "	verified	" "$APP/dbbak/backups.list" || fail "the exit backup was not verified: $(cat "$APP/dbbak/backups.list" 2>&1)"
echo "exit: program gone $((gone - asked)) ms after the answer, backup verified after $((safe - asked)) ms"
pass "F2 asks; closing ends the program and the exit backup is written and verified after it"

# The exit backup is a good one: restored into a program folder of its own, the database opens
# there and the same operator logs in.
backup=$(ls "$APP"/dbbak/*.fbk | head -n1)
RESTORED=$WORK/restored
make_app "$RESTORED"
VONA_APPPATH=$RESTORED "$VONA_DIR/vona-admin" restore "$backup" >"$WORK/restore.out" 2>&1 </dev/null ||
  fail "vona-admin restore of the exit backup: $(cat "$WORK/restore.out")"
[ -f "$RESTORED/data/vona.fdb" ] || fail "the restore did not write data/vona.fdb: $(cat "$WORK/restore.out")"
VONA_APPPATH=$RESTORED "$VONA_DIR/vona" 2>"$WORK/restored.err" &
VONA_PID=$!
login=$(wait_window "系统登录" 60) || fail "the restored database did not open: $(cat "$WORK/restored.err")"
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
sleep 0.3
xdotool type --delay 40 "001"
xdotool key Return
sleep 0.3
xdotool type --delay 40 "e2e-secret"
xdotool key Return
main=$(wait_window "朗鸥商超管理系统V4.6" 30) || fail "no login on the restored database: $(cat "$WORK/restored.err")"
guide=$(wait_window "开店向导" 30) || fail "the restored fresh store got no first-start guide"
xdotool windowfocus --sync "$guide"
xdotool key Escape
for _ in $(seq 25); do [ "$(count_windows '^开店向导$')" = 0 ] && break; sleep 0.2; done
xdotool windowfocus --sync "$main"
confirm_exit "restored database" >/dev/null
wait_exit "$VONA_PID" 60
rc=$EXIT_RC
VONA_PID=""
[ "$rc" = 0 ] || fail "closing the program on the restored database: exit code $rc"
pass "the exit backup restores into a database that opens"

# A termination signal ends the program in order instead of hanging in the database engine.
# The temporary folder is unusable this time (a file stands in its place): that is no sign of
# another copy, so the program starts.
: >"$WORK/not-a-folder"
TMPDIR=$WORK/not-a-folder "$VONA_DIR/vona" 2>>"$WORK/vona.err" &
VONA_PID=$!
wait_window "系统登录" 60 >/dev/null || fail "with an unusable temporary folder the login window did not appear"
pass "an unusable temporary folder is not taken for another copy"
kill -TERM "$VONA_PID"
wait_exit "$VONA_PID" 30
rc=$EXIT_RC
[ "$rc" != 124 ] || fail "SIGTERM did not end the program"
VONA_PID=""
pass "SIGTERM ends the program"
echo "e2e startup: all passed"
