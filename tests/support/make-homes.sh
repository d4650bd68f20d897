#!/usr/bin/env bash
# make-homes.sh ROOT NAME...: an empty home for each test NAME under ROOT, with the XDG folders
# its environment names (tests/CMakeLists.txt, vona_test_home). The runtime folder must be the
# owner's alone, or Qt refuses it.
set -euo pipefail
root=$1
shift
case "$root" in
  */tmp/home) ;;
  *) echo "make-homes.sh: refusing to empty $root" >&2; exit 1 ;;
esac
rm -rf "$root"
for name in "$@"; do
  home=$root/$name
  mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
done
echo "made ${#@} test homes under $root"
