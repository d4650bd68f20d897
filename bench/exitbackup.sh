#!/usr/bin/env bash
# The backup on exit on the store-sized database, as the store sees it, with the real
# vona-admin: the engine's own backup of the file (plain, the baseline), vona-admin backup, and
# the backup on exit from the moment the program has gone until the database file is free for
# the next start (the copy), the backup is safe on the disk, and it is verified. Three runs.
# Run after scripts/bench has made build/bench/store.fdb:   bench/exitbackup.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
work=$root/build/bench/exitbackup
rm -rf "$work"; mkdir -p "$work/app/data" "$work/fblock"
export FIREBIRD_LOCK=$work/fblock VONA_APPPATH=$work/app/
trap 'rm -rf "$work"' EXIT
cp "$root/build/bench/store.fdb" "$work/app/data/vona.fdb"
printf '[setup]\nSysExitIdx=1\n' >"$work/app/setup.ini"
admin=$root/build/vona/vona-admin
echo "database: $(stat -c %s "$work/app/data/vona.fdb") bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
  s=$(date +%s%N)
  # (the tool may crash on its way out once the file is written: the file is complete then)
  (fbsvcmgr service_mgr user SYSDBA action_backup dbname "$work/app/data/vona.fdb" bkp_file "$work/plain.fbk" \
    >/dev/null 2>&1 || true) 2>/dev/null
  e=$(date +%s%N)
  echo "run $i: engine's own backup (plain) $(( (e - s) / 1000000 )) ms, $(stat -c %s "$work/plain.fbk") bytes"
  rm -f "$work/plain.fbk"
  s=$(date +%s%N)
  "$admin" backup "$work/admin.fbk" --database "$work/app/data/vona.fdb" >/dev/null
  e=$(date +%s%N)
  echo "run $i: vona-admin backup $(( (e - s) / 1000000 )) ms, $(stat -c %s "$work/admin.fbk") bytes"
  rm -f "$work/admin.fbk"

  sleep 600 & program=$!
  "$admin" exit-backup "$work/app/dbbak/$(date +%Y%m%d%H%M).fbk" --wait-pid "$program" \
    --database "$work/app/data/vona.fdb" >"$work/out.txt" 2>&1 & helper=$!
  sleep 1
  kill "$program"; wait "$program" 2>/dev/null || true
  wait "$helper" || { cat "$work/out.txt"; exit 1; }
  sed "s/^/run $i: exit backup: /" "$work/out.txt" | grep -E "after|Backup written"
  ls -l "$work/app/dbbak/" | grep fbk | sed "s/^/run $i: /"
  rm -rf "$work/app/dbbak"
done
