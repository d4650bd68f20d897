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
mkdir -p "$WORK/tmp" "$WORK/home"
make_app "$APP"
export VONA_APPPATH=$APP
export TMPDIR=$WORK/tmp            # the single-instance lock lives here
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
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
