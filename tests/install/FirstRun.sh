#!/usr/bin/env bash
# The README's commands as a new user runs them on a fresh Debian: an ordinary user with sudo, in a
# clone of their own, with the umask of their session. scripts/clean-room-test runs it in a clean
# root. In order:
# - ./scripts/run before there is any display: it installs what it needs and builds the program,
#   which then says in one line that there is no display and ends with 1;
# - ./scripts/test, and ./scripts/package --here: the source package and the Debian package built
#   by dpkg-buildpackage, with the build dependencies from debian/control, and checked by lintian,
#   blhc and for hardening;
# - ./scripts/run again on an X server with a window manager: the window shows, and a close
#   through the manager ends the program with 0;
# - the hardening of the program that ./scripts/run built;
# - scripts/lint, with this release's clang-format and clang-tidy;
# - the README's removal: purging the metapackages that the scripts installed and autoremove must
#   leave exactly the packages that the root had before;
# - then the package's autopkgtest on this root itself.
# Says what each command installed and how long it took, and fails when the home folder then holds
# anything new but the clone and ~/.cache. With --test-only, ./scripts/test, the package, the lint,
# the removal and the autopkgtest.
# Usage: FirstRun.sh [--test-only]
set -euo pipefail
test_only=false
[ "${1:-}" = --test-only ] && test_only=true
cd "$(dirname "$0")/../.."
clone=$PWD
user_home=$HOME
echo "== as $(id -un), umask $(umask), in $clone, on $(. /etc/os-release && echo "$PRETTY_NAME"), $(nproc) cores"

# Everything in the home folder but the clone and ~/.cache, one path a line with its type, size and
# time of change.
home_listing() {
  find "$user_home" -mindepth 1 \( -path "$clone" -o -path "$user_home/.cache" \) -prune \
    -o -printf '%P %y %s %T@\n' | sort
}
home_before=$(home_listing)

# The installed packages' number and installed size (kB), and the bytes of the archives that apt
# has downloaded.
installed() {
  dpkg-query -W -f '${db:Status-Abbrev} ${Installed-Size}\n' | awk '$1 == "ii" { n++; kb += $2 } END { print n, kb }'
}
downloaded() { find /var/cache/apt/archives -maxdepth 1 -name '*.deb' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# The state that say_figures counts from.
mark() { read -r mark_packages mark_kb < <(installed); mark_bytes=$(downloaded) mark_second=$SECONDS; }

# Says what was installed and how long it took since a mark given as PACKAGES KB BYTES SECOND.
say_figures() {
  local name=$1 packages kb
  read -r packages kb < <(installed)
  echo "== figures: $name: $((packages - $2)) packages," \
    "$(awk -v b="$(($(downloaded) - $4))" 'BEGIN { printf "%.0f", b / 1e6 }') MB download," \
    "$(awk -v k="$((kb - $3))" 'BEGIN { printf "%.0f", k * 1024 / 1e6 }') MB on disk, $((SECONDS - $5)) s"
}

# Runs a command and says what it installed and how long it took; its exit code is left in $status.
measured() {
  local name=$1
  shift
  mark
  local since=("$mark_packages" "$mark_kb" "$mark_bytes" "$mark_second")
  status=0
  "$@" || status=$?
  say_figures "$name" "${since[@]}"
}

fail() { echo "FAILED: $*" >&2; exit 1; }

# The README's removal, which must leave the packages that the root had; then the package's
# autopkgtest, which installs the package and what its tests need into this root.
remove_and_test_the_package() {
  echo "== the removal: the README's two commands"
  measured "the removal" tests/install/InTheCleanRoot.sh removal "$packages_before"
  [ "$status" = 0 ] || fail "the removal ended with $status"
  echo "== autopkgtest"
  tests/install/InTheCleanRoot.sh autopkgtest build/package/brightcolours_*.changes 2>&1 | tail -n 20
  [ "${PIPESTATUS[0]}" = 0 ] || fail "autopkgtest"
}

# The layout and checks of the sources with this release's own tools.
lint() {
  echo "== scripts/lint"
  measured "scripts/lint" scripts/lint
  [ "$status" = 0 ] || fail "scripts/lint ended with $status"
}

# The installed packages before the commands, which the removal must leave.
packages_before=$(mktemp)
tests/install/InTheCleanRoot.sh record "$packages_before"

mark
first=("$mark_packages" "$mark_kb" "$mark_bytes" "$mark_second")

if ! $test_only; then
  echo "== ./scripts/run with no display"
  first_run=$(mktemp)
  measured "./scripts/run" env -u DISPLAY -u WAYLAND_DISPLAY ./scripts/run >"$first_run" 2>&1
  cat "$first_run"
  [ "$status" = 1 ] && grep -q '^Application Error: EDisplayError: ' "$first_run" ||
    fail "./scripts/run with no display ended with $status, not with 1 and a line that says so"
fi

echo "== ./scripts/test"
measured "./scripts/test" ./scripts/test
[ "$status" = 0 ] || fail "./scripts/test ended with $status"

echo "== ./scripts/package --here"
measured "./scripts/package --here" ./scripts/package --here
[ "$status" = 0 ] || fail "./scripts/package --here ended with $status"

say_figures "the commands in all" "${first[@]}"

if $test_only; then
  lint
  remove_and_test_the_package
  exit 0
fi

echo "== ./scripts/run on an X server"
# The program runs with the user's own home, as the README's command runs it.
/usr/bin/python3 tests/e2e/in_session.py --own-home --close-window Form1 ./scripts/run ||
  fail "./scripts/run on an X server"

echo "== the hardening of the program that ./scripts/run built"
scripts/hardening build/program build/program/ui/brightcolours

echo "== the home folder"
changes=$(diff <(echo "$home_before") <(home_listing)) ||
  fail "the home folder holds more than the clone and ~/.cache now:"$'\n'"$changes"
echo "nothing new in $user_home but the clone and ~/.cache"

lint
remove_and_test_the_package
