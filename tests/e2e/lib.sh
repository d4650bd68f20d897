# Shared pieces of the end-to-end checks: a private program folder and a virtual display.
# Usage: source lib.sh <program folder>
set -euo pipefail
VONA_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d "${VONA_TEST_TMP:-/tmp}/e2e-XXXXXX")
APP=$WORK/app
XVFB_PID=""
VONA_PID=""

cleanup() {
  # A program left over from a failed check is killed outright: it must not linger holding
  # the database engine's machine-wide locks.
  [ -n "$VONA_PID" ] && kill -9 "$VONA_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A failure under a display leaves a picture of the screen in VONA_TEST_TMP: what was open and
# what it said.
screenshot() {
  [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ] || return 0
  local shot
  shot=${VONA_TEST_TMP:-/tmp}/e2e-$(basename "$0" .sh)-fail-$(date +%H%M%S)-$$.png
  import -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2 || true
}
fail() { echo "FAIL: $*" >&2; screenshot; exit 1; }
pass() { echo "PASS: $*"; }

# make_app FOLDER: a program folder of our own: the built binaries linked in, data/ and
# setup.ini our own.
make_app() {
  local app=$1 f
  mkdir -p "$app/data" "$app/dbbak" "$app/plugins"
  for f in "$VONA_DIR"/*.so; do ln -s "$f" "$app/"; done
  for f in "$VONA_DIR"/plugins/*.so; do [ -e "$f" ] && ln -s "$f" "$app/plugins/"; done
  ln -s "$VONA_DIR/report" "$app/report"
  ln -s "$VONA_DIR/help" "$app/help"
}
mkdir -p "$WORK/tmp" "$WORK/home" "$WORK/run"
chmod 700 "$WORK/run"
make_app "$APP"
export VONA_APPPATH=$APP
export TMPDIR=$WORK/tmp            # the single-instance lock lives here
# A home of our own: what the program remembers stays out of the user's files.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share \
  XDG_CACHE_HOME=$WORK/home/.cache XDG_STATE_HOME=$WORK/home/.local/state XDG_RUNTIME_DIR=$WORK/run
unset DBUS_SESSION_BUS_ADDRESS || true
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

start_display() {
  # -displayfd: the server picks a free display number itself and writes it to us, so two
  # checks started together never share a screen. -noreset: by default the server resets each
  # time its last client leaves, and a program connecting during that reset is turned away
  # ("could not connect to display"): here that is every start after xdotool or a closed program.
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$WORK/display" ]; then
      export DISPLAY=":$(head -n1 "$WORK/display" | tr -d '[:space:]')"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
    sleep 0.1
  done
  fail "Xvfb did not start"
}

# wait_window NAME [SECONDS]: prints the id of the first visible window whose title is NAME.
wait_window() {
  local name=$1 secs=${2:-30} id
  for _ in $(seq $((secs * 5))); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# wait_exit PID SECONDS: sets EXIT_RC to the exit code of PID (a child of this shell), or 124
# after SECONDS. Not for use in $(...): only this shell can wait for its children.
wait_exit() {
  local pid=$1 secs=$2
  EXIT_RC=124
  for _ in $(seq $((secs * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      EXIT_RC=0
      wait "$pid" || EXIT_RC=$?
      return 0
    fi
    sleep 0.1
  done
}

# A failure says what was running and open besides the picture of the screen (fail takes it).
fail_shot() {
  if [ -n "$VONA_PID" ] && ! kill -0 "$VONA_PID" 2>/dev/null; then echo "the program is no longer running" >&2; fi
  [ -s "$WORK/vona.err" ] && { echo "program output:" >&2; tail -n 20 "$WORK/vona.err" >&2; }
  echo "windows on $DISPLAY:" >&2
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do echo "  $(xdotool getwindowname "$w")" >&2; done
  fail "$*"
}

# isql on the check's database (DB, default data/vona.fdb; embedded, so the password is not
# checked); scalar SQL: one value from it. The program must not be running (embedded: one
# process at a time).
isql() { isql-fb -q -user SYSDBA -password "${DBPASS:-unused}" "${DB:-$APP/data/vona.fdb}"; }
scalar() {
  printf 'set heading off;\n%s;\n' "$1" | isql 2>&1 | sed '/^[[:space:]]*$/d' | sed 's/^[[:space:]]*//;s/[[:space:]]*$//'
}
# check WHAT SQL EXPECTED: fails the check unless the scalar SQL gives EXPECTED.
check() {
  local got
  got=$(scalar "$2")
  [ "$got" = "$3" ] || fail "$1: expected '$3', got '$got'"
}

# wait_gone NAME SECONDS: until no visible window is titled NAME.
wait_gone() {
  for _ in $(seq $(($2 * 5))); do
    [ "$(count_windows "^$1\$")" = 0 ] && return 0
    sleep 0.2
  done
  return 1
}

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; sleep 0.2; }
key() { xdotool key --delay 80 "$@"; sleep 0.25; }

# close_with_f2 MAIN: F2 in the main window, "是" to its question, and the program ends with 0.
close_with_f2() {
  local box rc
  focus "$1"
  key F2
  box=$(wait_window "系统提示" 15) || fail_shot "F2 did not ask before closing"
  focus "$box"
  key Tab space # the question offers No first
  wait_exit "$VONA_PID" 60
  rc=$EXIT_RC
  [ "$rc" != 124 ] || fail_shot "F2 did not end the program"
  VONA_PID=""
  [ "$rc" = 0 ] || fail "closing the main window: exit code $rc: $(cat "$WORK/vona.err")"
}

# start_and_login PASSWORD [SECONDS]: starts the program, logs in as operator 001 and sets
# `main` to the main window (waiting at most SECONDS for it). Not for use in $(...): the
# program must be a child of this shell.
# The counter's settings of the checks that sell: no receipt printed, the counter in its own window.
counter_setup() {
  printf '[setup]\nSysExitIdx=0\nDBBackDirectory=%s\nPosReckonPrint=0\nPosWindowEmbed=0\n' "$APP/dbbak" >"$APP/setup.ini"
}

# Two goods items without stock keeping: water (2001, 6900000000028) at 10.00, bread (2002,
# 6900000000035) at 5.00, in category 01.
seed_two_goods() {
  isql >"$WORK/seed.txt" 2>&1 <<'SQL' || fail "seeding: $(cat "$WORK/seed.txt")"
set bail on;
insert into goodscategory(categoryid,category,parentid) values('01','食品','0');
insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice)
  values('2001','矿泉水','KQS','01',0,0,2);
insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase)
  values('200101','2001','瓶','6900000000028',1,10,10,1);
insert into goodsinfo(goodsid,goodsname,simplecode,categoryid,isstorage,isstop,costprice)
  values('2002','面包','MB','01',0,0,1);
insert into goodsunitdetail(guincode,goodsid,unit,barcode,CRates,saleprice1,saleprice2,isbase)
  values('200201','2002','个','6900000000035',1,5,5,1);
commit;
SQL
}

start_and_login() {
  "$VONA_DIR/vona" 2>"$WORK/vona.err" &
  VONA_PID=$!
  local login
  login=$(wait_window "系统登录" 60) || fail_shot "the login window did not appear: $(cat "$WORK/vona.err")"
  focus "$login"
  xdotool type --delay 40 "001"
  key Return
  xdotool type --delay 40 "$1"
  key Return
  main=$(wait_window "朗鸥商超管理系统V4.6" "${2:-30}") || fail_shot "the main window did not appear after login"
}
