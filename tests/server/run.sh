#!/usr/bin/env bash
# run.sh DIR COMMAND...: runs COMMAND with a fresh folder DIR for a private Firebird server
# (VONA_FBSERVER_DIR) and stops that server when COMMAND ends, however it ends. The folder is
# removed after a success and kept after a failure, for a look at its databases and logs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir/home/run"
chmod 700 "$dir/home/run"
trap '"$here/fbserver.sh" stop "$dir"' EXIT
# The workstations write their database settings: into a home of their own, never the user's.
export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share \
  XDG_CACHE_HOME=$dir/home/.cache XDG_STATE_HOME=$dir/home/.local/state XDG_RUNTIME_DIR=$dir/home/run
VONA_FBSERVER_DIR="$dir" "$@"
"$here/fbserver.sh" stop "$dir"
rm -rf "$dir"
