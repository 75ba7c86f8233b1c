# shellcheck shell=bash
# The Debian releases that the program is built and tested on, and the package sources of a clean
# root of each; sourced, not run. Debian 12 (bookworm), Debian 13 (trixie), testing (forky) and
# unstable (sid) are supported.

# The release of this machine, as its os-release names it.
host_release() { (. /etc/os-release && echo "${VERSION_CODENAME:-}"); }

# The release's name for people: "Debian 13 (trixie)". Fails on a release that is not supported.
release_title() {
  case "$1" in
    bookworm) echo "Debian 12 (bookworm)" ;;
    trixie) echo "Debian 13 (trixie)" ;;
    forky) echo "Debian testing (forky)" ;;
    sid) echo "Debian unstable (sid)" ;;
    *) echo "release '$1' is not supported: bookworm, trixie, forky or sid" >&2; return 1 ;;
  esac
}

# Sets the array release_sources to what mmdebstrap takes for a root of RELEASE from this machine's
# own mirrors. For the machine's own release, its apt sources as they stand; for another, the
# release, its updates and its security updates from the mirrors that the machine's sources
# name for its own release and its security updates (unstable has neither). A mirror may hold
# testing and unstable as a snapshot whose Release files are past their Valid-Until date: their
# sources take check-valid-until=no, which the root's own apt keeps.
set_release_sources() {
  local release=$1 host file
  host=$(host_release)
  release_sources=()
  local files=()
  [ -s /etc/apt/sources.list ] && grep -q '^[[:space:]]*deb' /etc/apt/sources.list && files+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qi 'debian' "$file" && files+=("$file")
  done
  if [ "$release" = "$host" ]; then
    release_sources=("${files[@]}")
  elif [ ${#files[@]} -gt 0 ]; then
    # Each mirror with the suites it serves, one "URI SUITE" a line, from one-line and deb822 files.
    local pairs archive security
    pairs=$(awk '
      FNR == 1 { flush() }
      /^[[:space:]]*deb[[:space:]]/ { sub(/\[[^]]*\][[:space:]]*/, ""); print $2, $3; next }
      /^URIs:/ { uris = $0; sub(/^URIs:[[:space:]]*/, "", uris) }
      /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
      /^[[:space:]]*$/ || /^Types:/ { flush() }
      END { flush() }
      function flush(   u, s, nu, ns, i, j) {
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
        uris = ""; suites = ""
      }' "${files[@]}")
    archive=$(awk -v s="$host" '$2 == s { print $1; exit }' <<<"$pairs")
    security=$(awk -v s="$host-security" '$2 == s { print $1; exit }' <<<"$pairs")
    local options=""
    case "$release" in forky | sid) options="[check-valid-until=no] " ;; esac
    [ -n "$archive" ] && release_sources+=("deb $options$archive $release main")
    if [ "$release" != sid ]; then
      [ -n "$archive" ] && release_sources+=("deb $options$archive $release-updates main")
      [ -n "$security" ] && release_sources+=("deb $options$security $release-security main")
    fi
  fi
  [ ${#release_sources[@]} -gt 0 ] || { echo "no Debian package sources on this machine for $release" >&2; return 1; }
}
