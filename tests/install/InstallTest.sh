#!/usr/bin/env bash
# The package installed with apt into a clean root of the Debian release it was built on, made by
# mmdebstrap from this machine's own mirrors, and the installed program started there against an
# X server of the test: its menu entry, icons and metainfo are in place, its window opens and
# closing it ends it with exit code 0. The release is this machine's unless RELEASE names the one
# that built a package brought from elsewhere.
# Usage: BRIGHTCOLOURS_APP_ID=ID InstallTest.sh PACKAGE.deb [RELEASE]
set -euo pipefail
[ -f "$1" ] || { echo "FAILED: no package $1: scripts/package makes it" >&2; exit 1; }
deb=$(realpath "$1")
# shellcheck source=../../scripts/releases.sh
source "$(dirname "$0")/../../scripts/releases.sh"
# What the test needs (mmdebstrap), installed as every other command installs what it needs.
# shellcheck source=../../scripts/packages
source "$(dirname "$0")/../../scripts/packages"
"$(dirname "$0")/../../scripts/deps" "${INSTALL_TEST_PACKAGES[@]}"
release=${2:-$(host_release)}
title=$(release_title "$release")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
mounted=()
work=$(mktemp -d)
root="$work/root"
# The folders bound into the installed system are unbound before the scratch folder goes.
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do "${as_root[@]}" umount -l "${mounted[i]}" 2>/dev/null || true; done
  "${as_root[@]}" rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for log in "$work"/*.log; do [ -e "$log" ] && { echo "--- $log" >&2; tail -n 60 "$log" >&2; }; done
  exit 1
}

set_release_sources "$release" || fail "no package sources for $title"

started=$(date +%s)
echo "== A clean $title from ${release_sources[*]}, with the package installed by apt"
"${as_root[@]}" mmdebstrap --variant=apt --mode=root \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/$(basename "$deb")" \
  "$release" "$root" "${release_sources[@]}" >"$work/mmdebstrap.log" 2>&1 || fail "the package did not install"
echo "installed in $(($(date +%s) - started)) s: $(grep -c '^Setting up' "$work/mmdebstrap.log") packages set up"

id=${BRIGHTCOLOURS_APP_ID:?the application id, which CTest gives}
for file in usr/bin/brightcolours usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/48x48/apps/$id.png \
  usr/share/man/man1/brightcolours.1.gz usr/share/doc/brightcolours/copyright; do
  [ -e "$root/$file" ] || fail "/$file is not installed"
done
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
"${as_root[@]}" chroot "$root" sh -c "command -v $exec_line" >/dev/null || fail "the menu entry's command $exec_line is not found"

echo "== The installed program against the test's X server"
for dir in proc dev tmp/.X11-unix; do
  "${as_root[@]}" mkdir -p "$root/$dir"
  "${as_root[@]}" mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
# The window stands where its description puts it, is painted, and a close ends it with 0. The
# session's display reaches the program in the installed system through its variable.
# shellcheck disable=SC2016  # expanded by the inner shell, in the session
/usr/bin/python3 "$(dirname "$0")/../e2e/in_session.py" --close-window Form1 --frame-at 192,114 \
  sh -c 'program=$1; shift; exec "$@" env -i DISPLAY="$DISPLAY" HOME=/root PATH=/usr/bin:/bin "$program"' sh \
  "$exec_line" "${as_root[@]}" chroot "$root" \
  || fail "the installed program's window"
echo "the whole test took $(($(date +%s) - started)) s"
