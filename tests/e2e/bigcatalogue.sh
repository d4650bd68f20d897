#!/usr/bin/env bash
# The real program under Xvfb on a big catalogue (100 000 goods, about 150 000 units, 50 000
# members, no documents): it starts, the login reaches the main window, and a search in the goods
# list (through the in-memory index) shows the goods item it names, while a text no goods item
# holds shows none; the start folds a long history of search change marks into one row.
# Nothing is timed here: the figures come from the benchmark.
source "$(dirname "$0")/lib.sh" "$1"

GEN=$VONA_DIR/../bench/vona-benchgen
[ -x "$GEN" ] || fail "the generator $GEN is not built"
# The generator's administrator password is "admin"; goods item 12345 is 1012345 with the barcode
# 69 followed by 12345 x 7919 in eleven digits.
"$GEN" "$APP/data/vona.fdb" 100000 0 >"$WORK/gen.txt" 2>&1 || fail "generating the catalogue: $(tail -n 5 "$WORK/gen.txt")"
pass "a catalogue of 100 000 goods and 50 000 members"

# A long history of member changes: the start folds their search marks into one row.
isql >"$WORK/marks.txt" 2>&1 <<'SQL' || fail "adding change marks: $(cat "$WORK/marks.txt")"
set bail on;
set term ^;
execute block as declare i integer = 1; begin while (i <= 6000) do begin insert into searchstamp(kind,txid) values(2, :i + 1000000); i = i + 1; end end^
set term ;^
commit;
SQL
printf '[setup]\nSysExitIdx=0\n' >"$APP/setup.ini"

start_display


start_and_login admin 60
pass "logged in on the big catalogue"

# "基础资料" on the left, then its first picture button, "商品资料管理" (1366x768 layout).
focus "$main"
xdotool mousemove --window "$main" 90 388 click 1
sleep 0.5
xdotool mousemove --window "$main" 281 250 click 1
goods=$(wait_window "商品基础资料管理" 60) || fail_shot "the goods list did not open from its page button"
pass "the goods list opens"

# search TEXT: typed into the list's search box (it has the focus after every search), Enter.
search() {
  focus "$goods"
  key ctrl+a
  xdotool type --delay 40 "$1"
  key Return
  sleep 1
}
# "修改" (second on the list's tool bar) opens the editor of the current row, and does nothing
# when the list is empty.
edit_opens() {
  focus "$goods"
  xdotool mousemove --window "$goods" 76 28 click 1
  wait_window "商品资料编辑" 10 >/dev/null
}

# A busy machine may still be searching when "修改" is pressed: an editor of the old rows that
# opens then is closed and the press repeated, so only a list that never empties fails.
close_editor() {
  focus "$(wait_window "商品资料编辑" 5)"
  key Escape
  for _ in $(seq 25); do [ "$(count_windows '^商品资料编辑$')" = 0 ] && break; sleep 0.2; done
}
search "无此商品"
emptied=no
for _ in 1 2 3 4 5; do
  if edit_opens; then close_editor; sleep 1; else emptied=yes; break; fi
done
[ "$emptied" = yes ] || fail_shot "a search nothing matches left a row in the list"
pass "a text no goods item holds lists nothing"

search "6900097760055"
edit_opens || fail_shot "the search for a goods item's barcode did not list it"
editor=$(wait_window "商品资料编辑" 5)
pass "the search for a barcode lists its goods item"
focus "$editor"
key Escape
for _ in $(seq 25); do [ "$(count_windows '^商品资料编辑$')" = 0 ] && break; sleep 0.2; done
focus "$goods"
key Escape
for _ in $(seq 25); do [ "$(count_windows '^商品基础资料管理$')" = 0 ] && break; sleep 0.2; done

close_with_f2 "$main"
pass "the program ends"

marks=$(scalar "select count(*)||'|'||iif(min(txid)>=281474976710656,'folded','not folded') from searchstamp where kind=2")
[ "$marks" = "1|folded" ] || fail "the start did not fold 6000 member change marks: $marks"
pass "the start folded the member change marks into one"
