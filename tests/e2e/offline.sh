#!/usr/bin/env bash
# The real program under Xvfb as a counter workstation of a store on a private Firebird server:
# the server goes away in the middle of a sale, the cashier sees the offline state in the
# counter's title and keeps scanning and settling; the server comes back and the counter turns
# online by itself with the sales on the server. Then a start while the server is gone: the
# login against the counter's snapshot, a back-office command that says it needs the server, a
# sale offline, and the next start with the server sends it.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$1"

FB=$WORK/fb
PW=Counter-$$-pw
fbserver() { bash "$here/../server/fbserver.sh" "$@" >/dev/null; }
trap 'bash "$here/../server/fbserver.sh" stop "$FB" >/dev/null 2>&1 || true; cleanup' EXIT

start_display
port=$(bash "$here/../server/fbserver.sh" start "$FB" "$PW") || fail "the private server did not start"
STORE=$FB/store.fdb
mkdir -p "$XDG_CONFIG_HOME/vonamng"
printf '[General]\nserver=127.0.0.1/%s\ndbname=%s\nusername=SYSDBA\npassword=%s\n' "$port" "$STORE" "$PW" \
  >"$XDG_CONFIG_HOME/vonamng/dbcfg.conf"
"$VONA_DIR/vona-admin" create --admin-password e2e-secret --company 南街便利店 --staff 张三 \
  --server "127.0.0.1/$port" --db "$STORE" >"$WORK/create.out" 2>&1 || fail "vona-admin create: $(cat "$WORK/create.out")"
counter_setup
DB=127.0.0.1/$port:$STORE
DBPASS=$PW
seed_two_goods
pass "a store on a private server"

settle_title='结帐\(按“ESC”键取消当前结帐窗口\)'
open_counter() {
  focus "$main"
  xdotool mousemove --window "$main" 90 156 click 1
  sleep 0.5
  xdotool mousemove --window "$main" "${POS_X:-280}" "${POS_Y:-250}" click 1
  pos=$(wait_window ".* - 前台销售.*" 30) || fail_shot "the counter did not open from its page button"
}
scan() { focus "$pos"; xdotool type --delay 40 "$1"; key Return; }
pay_cash() {
  focus "$pos"
  key F5
  settle=$(wait_window "$settle_title" 15) || fail_shot "F5 did not open the settlement dialog"
  focus "$settle"
  key Return
  wait_gone "$settle_title" 20 || fail_shot "the settlement dialog did not close after paying in cash"
}
offline_title() { wait_window ".* - 前台销售 【离线收银：已有 $1 张单据待上传】" "${2:-10}"; }

start_and_login e2e-secret
open_counter
scan 6900000000028
sleep 8 # the counter's snapshot is taken in the background meanwhile
fbserver stop "$FB"
t0=$(date +%s%3N)
scan 6900000000035
offline_title 0 >/dev/null || fail_shot "the counter did not show that it sells offline"
pass "the server is gone: the counter says '离线收银' ($(($(date +%s%3N) - t0)) ms after the scan)"
pay_cash
offline_title 1 >/dev/null || fail_shot "the sale in hand was not queued"
scan 6900000000035
scan 6900000000035
pay_cash
offline_title 2 >/dev/null || fail_shot "the second offline sale was not queued"
pass "the cashier keeps scanning and settling offline"

fbserver resume "$FB"
wait_window ".* - 前台销售" 40 >/dev/null || fail_shot "the counter did not turn online after the server came back"
pass "the server is back: the counter is online again by itself"
# The server goes away while the settlement dialog is open: the sale in hand is queued.
scan 6900000000028
focus "$pos"
key F5
settle=$(wait_window "$settle_title" 15) || fail_shot "F5 did not open the settlement dialog"
fbserver stop "$FB"
focus "$settle"
key Return
wait_gone "$settle_title" 20 || fail_shot "the sale in hand was not settled when the server went away during the save"
offline_title 1 >/dev/null || fail_shot "the sale in hand at the loss was not queued"
fbserver resume "$FB"
wait_window ".* - 前台销售" 40 >/dev/null || fail_shot "the counter did not turn online again"
pass "the server went away during the save: the sale in hand was queued and sent"
focus "$pos"
key Escape
wait_gone ".* - 前台销售.*" 10 || fail_shot "Escape did not close the counter"
close_with_f2 "$main"

check "sales on the server" "select count(*) from transinfo where transtype='销售出库'" "3"
check "their amount" "select cast(sum(transmoney) as numeric(18,2)) from transinfo" "35.00"
"$VONA_DIR/vona-admin" check --server "127.0.0.1/$port" --db "$STORE" >"$WORK/check.out" 2>&1 ||
  fail "vona-admin check: $(cat "$WORK/check.out")"
pass "the three offline sales on the server once, the ledger check clean"

# A start while the server is gone.
fbserver stop "$FB"
start_and_login e2e-secret 60
pass "started and logged in without the server"
focus "$main"
xdotool mousemove --window "$main" 90 156 click 1
sleep 0.5
xdotool mousemove --window "$main" "${BACKOFFICE_X:-480}" "${BACKOFFICE_Y:-250}" click 1
box=$(wait_window "系统提示" 15) || fail_shot "a back-office command did not say it needs the server"
focus "$box"
key Return
pass "a back-office command says it needs the server"
open_counter
offline_title 0 >/dev/null || fail_shot "the counter started without the server is not offline"
scan 6900000000028
pay_cash
offline_title 1 >/dev/null || fail_shot "the offline sale after the start was not queued"
focus "$pos"
key Escape
wait_gone ".* - 前台销售.*" 10 || fail_shot "Escape did not close the counter"
close_with_f2 "$main"
pass "an offline start sells from the snapshot"

fbserver resume "$FB"
start_and_login e2e-secret
open_counter
wait_window ".* - 前台销售" 40 >/dev/null || fail_shot "the counter did not show online with the server back"
for _ in $(seq 50); do
  [ "$(scalar "select count(*) from transinfo where transtype='销售出库'")" = 4 ] && break
  sleep 0.5
done
focus "$pos"
key Escape
wait_gone ".* - 前台销售.*" 10 || fail_shot "Escape did not close the counter"
close_with_f2 "$main"
check "sales on the server after the offline start" "select count(*) from transinfo where transtype='销售出库'" "4"
pass "the sale queued at the offline start reached the server"
echo "e2e offline: all passed"
