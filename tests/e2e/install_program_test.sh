#!/usr/bin/env bash
# Laying out the program folder again replaces the program and its decoder
# plugin and keeps the user's timetables and settings.
set -euo pipefail
src=$1 root=$2
to=$(mktemp -d); trap 'rm -rf "$to"' EXIT
bash "$root/tools/install-program" "$src" "$to" >/dev/null
[ -x "$to/belvora" ] && [ -s "$to/draft.dat" ] && [ -s "$to/belvora.html" ] \
  && [ -x "$to/lib/belvora-ffmpeg.so" ] && cmp -s "$root/shipped/广播地址.txt" "$to/广播地址.txt" \
  || { echo "incomplete layout"; exit 1; }
sqlite3 "$to/draft.dat" "insert into scheduling(scheduling) values('用户的时间表')"
printf '[System]\nPwd=kept\n' > "$to/setinfo.ini"
printf '本地电台 http://192.168.1.2/live' > "$to/广播地址.txt"
echo stale > "$to/belvora"
echo stale > "$to/lib/belvora-ffmpeg.so"
bash "$root/tools/install-program" "$src" "$to" >/dev/null
cmp -s "$src/belvora" "$to/belvora" || { echo "program not replaced"; exit 1; }
cmp -s "$src/lib/belvora-ffmpeg.so" "$to/lib/belvora-ffmpeg.so" || { echo "plugin not replaced"; exit 1; }
[ "$(sqlite3 "$to/draft.dat" "select count(*) from scheduling where scheduling='用户的时间表'")" = 1 ] \
  || { echo "draft.dat was replaced"; exit 1; }
grep -q 'Pwd=kept' "$to/setinfo.ini" || { echo "setinfo.ini lost"; exit 1; }
grep -q '本地电台' "$to/广播地址.txt" || { echo "the edited station list was replaced"; exit 1; }
echo "install-program keeps draft.dat, setinfo.ini and the station list"
