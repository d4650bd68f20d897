#!/usr/bin/env bash
# The real program under Xvfb: a purchase entered with the keyboard, settled partly in cash with
# the rest left owing, found in the document query, paid off through the open-amounts window, and
# found in the database afterwards with its lines, stock, moving cost, money lines and payment.
source "$(dirname "$0")/lib.sh" "$1"

start_display

DBPASS=bluefjord
DB=$APP/data/vona.fdb


"$VONA_DIR/vona-admin" create --admin-password e2e-secret >/dev/null || fail "vona-admin create"
printf '[setup]\nSysExitIdx=0\nDBBackDirectory=%s\nAllowArrearsReckon =1\n' "$APP/dbbak" >"$APP/setup.ini"

# A supplier and a staff member who are the defaults, one goods item with a base unit, six on
# hand at a cost of 2.
isql >"$WORK/seed.txt" 2>&1 <<'SQL' || fail "seeding: $(cat "$WORK/seed.txt")"
set bail on;
insert into supplierinfo(supplierID,supplier,simplecode,balance,isdef) values('S1','清泉供货商','QQGHS',0,1);
insert into staffinfo(staffid,staffname,isdef) values('01','张三',1);
insert into goodscategory(categoryid,category,parentid) values('01','饮料','0');
insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice)
  values('100101','矿泉水','KQS','01',1,0,2);
insert into goodsunitdetail(guincode,goodsid,unit,barcode,spec,CRates,inprice,saleprice1,isbase)
  values('100101','100101','瓶','6900000000011','550ml',1,2,3,1);
insert into GoodsStorageInfo(storageid,goodsid,StorageCount) values('001','100101',6);
commit;
SQL
pass "database created and seeded"

start_and_login e2e-secret
pass "logged in"

# "业务处理" on the left, then the "采购进货" picture button (1366x768 layout).
xdotool mousemove --window "$main" 90 156 click 1
sleep 0.5
xdotool mousemove --window "$main" 605 250 click 1
stock=$(wait_window "采购进货" 30) || fail_shot "the purchase form did not open from its page button"
pass "the purchase form opens"

# Initials and Enter find the goods item (one hit: no pop-up), Enter passes the unit, the price
# and the quantity are typed, Enter on the quantity adds the line.
focus "$stock"
xdotool type --delay 60 "kqs"
key Return
key Return
xdotool type --delay 60 "2.5"
key Return
xdotool type --delay 60 "10"
key Return

# F5 hands the document to the settlement dialog.
# (a pattern for xdotool: the brackets of the title escaped)
settle_title='结帐\(按“ESC”键取消当前结帐窗口\)'
focus "$stock"
key F5
settle=$(wait_window "$settle_title" 15) || fail_shot "F5 did not open the settlement dialog"
pass "the document goes to the settlement dialog"

# The amount due is offered in cash: 10 of it is paid, F5 leaves the rest owing, and Enter on
# the amount settles.
focus "$settle"
xdotool type --delay 60 "10"
key Return
key F5
key Return
wait_gone "$settle_title" 20 || fail_shot "the settlement dialog did not close after paying 10 and leaving the rest owing"
pass "paid 10 in cash, 15 left owing"

# The saved document leaves the form empty: Escape closes it without a question.
focus "$stock"
key Escape
wait_gone "采购进货" 10 || fail_shot "Escape did not close the purchase form (lines left unsaved?)"

# The page buttons and the query's "打印" in the 1366x768 layout: "采购单查询" and "采购付款" on the
# "业务处理" page, "打印" third on the query's toolbar.
# The document query of today lists it: printing the list (the first entry of "打印") only shows
# a preview when the list holds a document.
focus "$main"
xdotool mousemove --window "$main" 929 250 click 1
query=$(wait_window "采购单查询" 30) || fail_shot "the purchase query did not open from its page button"
focus "$query"
xdotool mousemove --window "$query" 172 17 click 1
sleep 0.5
key Down
key Return
preview=$(wait_window "打印预览.*" 30) || fail_shot "printing the document list showed nothing: the purchase is not listed"
pass "the purchase is listed in the document query"
focus "$preview"
key Escape
wait_gone "打印预览.*" 10 || fail_shot "Escape did not close the print preview"
focus "$query"
key Escape
wait_gone "采购单查询" 10 || fail_shot "Escape did not close the document query"

# The open-amounts window lists the 15 still owed; Enter in its search box lists every open
# document and goes on to the list, Enter on the row opens the payment, which
# offers the 15 in cash: Enter takes it, Enter goes on to the staff member, Enter to "确定",
# Enter pays.
focus "$main"
xdotool mousemove --window "$main" 1253 250 click 1
payl=$(wait_window "采购付款" 30) || fail_shot "the open-amounts window did not open from its page button"
focus "$payl"
key Return
key Return
payf=$(wait_window "付款单" 15) || fail_shot "Enter on the open document did not open the payment"
focus "$payf"
key Return
key Return
key Return
key Return
wait_gone "付款单" 20 || fail_shot "the payment did not close after paying the 15 owed"
pass "the 15 owed paid through the open-amounts window"
focus "$payl"
key Escape
wait_gone "采购付款" 10 || fail_shot "Escape did not close the open-amounts window"

close_with_f2 "$main"
pass "the program ends"

# What was stored.
code=$(scalar "select transcode from transinfo where transtype='采购进货'")
[ "$(printf '%s\n' "$code" | wc -l)" = 1 ] && [ -n "$code" ] || fail "expected one purchase document, got: $code"
case $code in CG*) ;; *) fail "purchase code does not start with CG: $code" ;; esac
check "document count" "select count(*) from transinfo" 1
check "document supplier, staff, storage" \
  "select csid||'|'||staffid||'|'||storageid from transinfo where transcode='$code'" "S1|01|001"
check "document amount" "select cast(transmoney as numeric(18,2)) from transinfo where transcode='$code'" 25.00
pass "one purchase document $code of 25.00"

check "document lines" "select count(*) from transdetail where transcode='$code'" 1
check "line goods, unit, quantity, price" \
  "select goodsid||'|'||guincode||'|'||cast(num as numeric(18,2))||'|'||cast(goodsprice as numeric(18,2)) from transdetail where transcode='$code'" \
  "100101|100101|10.00|2.50"
pass "its line: 10 at 2.50"

check "stock" "select cast(StorageCount as numeric(18,4)) from GoodsStorageInfo where storageid='001' and goodsid='100101'" 16.0000
# six on hand at 2 and ten bought at 2.50: (12 + 25) / 16
check "moving cost" "select costprice from goodsinfo where goodsid='100101'" 2.3125
pass "stock 6 -> 16, cost 2 -> 2.3125"

check "money lines" "select count(*) from transmoneylist where transcode='$code'" 2
check "paid in full" \
  "select cast(paidmoney as numeric(18,2))||'|'||cast(transmoney-paidmoney-offersmoney as numeric(18,2)) from transinfo where transcode='$code'" "25.00|0.00"
check "money lines equal paid" \
  "select cast(sum(CheckOutMoney) as numeric(18,2)) from transmoneylist where transcode='$code'" 25.00
check "cash line of the settlement" \
  "select checkoutID||'|'||cast(CheckOutMoney as numeric(18,2)) from transmoneylist where transcode='$code' and paycode is null" "01|10.00"
pay=$(scalar "select paycode from paymenttransinfo")
case $pay in FK*) ;; *) fail "expected one FK payment record, got: $pay" ;; esac
check "payment record" \
  "select csid||'|'||cast(paymoney as numeric(18,2))||'|'||objectflag||'|'||staffid from paymenttransinfo where paycode='$pay'" "S1|15.00|1|01"
check "payment line" \
  "select checkoutID||'|'||cast(CheckOutMoney as numeric(18,2)) from transmoneylist where paycode='$pay'" "01|15.00"
pass "paid 10.00 at the settlement and 15.00 by payment $pay"
echo "e2e purchase: all passed"
