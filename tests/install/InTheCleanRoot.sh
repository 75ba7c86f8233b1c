#!/usr/bin/env bash
# What scripts/package and FirstRun.sh check in a clean root once the project's commands have run
# there, as root or through sudo:
# - record FILE: writes the names of the installed packages into FILE, before the commands run;
# - removal FILE: runs the README's two commands of the removal and fails unless exactly the
#   packages that FILE names are installed afterwards;
# - autopkgtest CHANGES: the package's autopkgtest on this root itself (a null testbed), which
#   installs the package and what its tests need.
# Usage: InTheCleanRoot.sh record FILE | removal FILE | autopkgtest CHANGES
set -euo pipefail
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo DEBIAN_FRONTEND=noninteractive)

installed_packages() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

case "${1:-}" in
  record) installed_packages >"$2" ;;
  removal)
    # The README's two commands, as they stand there.
    "${as_root[@]}" apt purge -y -qq 'brightcolours-*-deps' >/dev/null 2>&1
    "${as_root[@]}" apt autoremove --purge -y -qq -o APT::AutoRemove::SuggestsImportant=false >/dev/null 2>&1
    if ! left=$(diff "$2" <(installed_packages)); then
      echo "FAILED: the removal left the installed packages changed:" >&2
      echo "$left" >&2
      exit 1
    fi
    echo "the removal left the $(wc -l <"$2") packages that the root had before"
    ;;
  autopkgtest)
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
    "${as_root[@]}" autopkgtest "$2" -- null
    ;;
  *) echo "usage: InTheCleanRoot.sh record FILE | removal FILE | autopkgtest CHANGES" >&2; exit 2 ;;
esac
