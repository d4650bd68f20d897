#!/usr/bin/env bash
# The real program under Xvfb: a whole-store promotion of 0.9 set in the promotion manager, then
# a counter sale of two goods items rung up with the keyboard, and both lines found in the
# database at 90 % of their retail price, naming the promotion.
source "$(dirname "$0")/lib.sh" "$1"

start_display

DBPASS=bluefjord
DB=$APP/data/vona.fdb


# The first staff member comes with the database, so the first-start guide stays away.
"$VONA_DIR/vona-admin" create --admin-password e2e-secret --company 东街便利店 --staff 张三 >"$WORK/create.out" ||
  fail "vona-admin create: $(cat "$WORK/create.out")"
grep -q "Staff member 01: 张三" "$WORK/create.out" || fail "vona-admin create --staff: $(cat "$WORK/create.out")"
counter_setup

seed_two_goods
pass "database created and seeded"

start_and_login e2e-secret
pass "logged in"

# "系统设置" on the left, then the "促销管理" picture button (1366x768 layout).
xdotool mousemove --window "$main" 90 446 click 1
sleep 0.5
xdotool mousemove --window "$main" "${PROMO_X:-326}" "${PROMO_Y:-460}" click 1
mng=$(wait_window "促销管理" 30) || fail_shot "the promotion manager did not open from its page button"
pass "the promotion manager opens"

# Ctrl+Tab twice to the page "全场促销"; F2 adds; the rate takes the focus; F5 saves.
focus "$mng"
key ctrl+Tab
key ctrl+Tab
key F2
editor=$(wait_window "全场促销编辑" 15) || fail_shot "F2 did not open the whole-store editor"
focus "$editor"
xdotool type --delay 60 "0.9"
key F5
box=$(wait_window "系统提示" 15) || fail_shot "no completion notice after saving"
focus "$box"
key Return
focus "$editor"
key Escape
wait_gone "全场促销编辑" 10 || fail_shot "Escape did not close the editor"
focus "$mng"
key Escape
wait_gone "促销管理" 10 || fail_shot "Escape did not close the promotion manager"
pass "a whole-store rate of 0.9 is saved"

# "业务处理" on the left, then "前台POS销售" (as its own window: PosWindowEmbed=0 above).
focus "$main"
xdotool mousemove --window "$main" 90 156 click 1
sleep 0.5
xdotool mousemove --window "$main" "${POS_X:-280}" "${POS_Y:-250}" click 1
pos=$(wait_window ".* - 前台销售" 30) || fail_shot "the counter did not open from its page button"
focus "$pos"
xdotool type --delay 40 "6900000000028"
key Return
xdotool type --delay 40 "6900000000035"
key Return
key F5
settle_title='结帐\(按“ESC”键取消当前结帐窗口\)'
settle=$(wait_window "$settle_title" 15) || fail_shot "F5 did not open the settlement dialog"
focus "$settle"
key Return
wait_gone "$settle_title" 20 || fail_shot "the settlement dialog did not close after paying in cash"
focus "$pos"
key Escape
wait_gone ".* - 前台销售" 10 || fail_shot "Escape did not close the counter"
pass "two items sold at the counter"

close_with_f2 "$main"

check "the rule" "select transtype||'|'||cast(sprice as numeric(18,2)) from promotionsinfo" "全场促销|0.90"
check "sale lines" \
  "select cast(list(goodsid||':'||cast(reprice as numeric(18,2))||':'||gremark, ',') as varchar(200)) from (select goodsid,reprice,gremark from transdetail order by goodsid)" \
  "2001:9.00:全场促销 0.9,2002:4.50:全场促销 0.9"
check "sale amount" "select cast(transmoney as numeric(18,2)) from transinfo" "13.50"
pass "both lines at 90 %, the document 13.50"
echo "e2e promo: all passed"
