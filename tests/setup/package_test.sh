#!/usr/bin/env bash
# The Debian package: made with cpack from the build, its control data and
# contents checked, its dependencies resolved by apt without installing
# anything, and the belsetup it holds run from the unpacked tree into a fresh
# home folder.
set -euo pipefail
build=$1 program_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/belvora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package made"; ls "$work"; exit 1; }
deb=${debs[0]}

fail() { echo "FAIL: $*"; exit 1; }
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: belvora$' <<<"$info" || fail "package name"
depends=$(dpkg-deb --field "$deb" Depends)
# belvora travels inside belsetup: its libraries must be there as well as
# belsetup's own, and the Qt plugins loaded by name.
for dep in libqt6widgets6 libqt6sql6 libmdb3 libavcodec59 libsdl2-2.0-0 libpulse0 libsodium23 \
           libqt6sql6-sqlite qt6-qpa-plugins; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/belsetup ./usr/share/applications/belsetup.desktop \
         ./usr/share/icons/hicolor/scalable/apps/belvora.svg; do
  grep -qx "$f" <<<"$contents" || fail "package lacks $f"
done

if command -v apt-get >/dev/null; then
  apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt cannot resolve the dependencies"; }
  grep -q '^Inst belvora ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install it"; }
fi

dpkg-deb -x "$deb" "$work/root"
grep -q '^Exec=belsetup$' "$work/root/usr/share/applications/belsetup.desktop" || fail "menu entry"
mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u BELVORA_HOME \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  "$work/root/usr/bin/belsetup" --install '~/Belmusic' --no-run >"$work/setup.log" 2>&1 ||
  { cat "$work/setup.log"; fail "belsetup from the package"; }
cmp "$work/home/Belmusic/belvora" "$program_dir/belvora" || fail "installed belvora differs"
cmp "$work/home/Belmusic/draft.dat" "$program_dir/draft.dat" || fail "installed draft.dat differs"
cmp "$work/home/Belmusic/lib/belvora-ffmpeg.so" "$program_dir/lib/belvora-ffmpeg.so" ||
  fail "installed FFmpeg plugin differs"
[ -x "$work/home/Desktop/Belvora.desktop" ] || fail "no desktop shortcut"
echo "package $(basename "$deb"): contents, dependencies and belsetup checked"
