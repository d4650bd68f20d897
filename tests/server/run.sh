#!/usr/bin/env bash
# run.sh DIR COMMAND...: runs COMMAND with a fresh folder DIR for a private Firebird server
# (VONA_FBSERVER_DIR) and stops that server when COMMAND ends, however it ends. The folder is
# removed after a success and kept after a failure, for a look at its databases and logs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir"
trap '"$here/fbserver.sh" stop "$dir"' EXIT
VONA_FBSERVER_DIR="$dir" "$@"
"$here/fbserver.sh" stop "$dir"
rm -rf "$dir"
