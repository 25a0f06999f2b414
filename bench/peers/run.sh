#!/usr/bin/env bash
# Runs the side-by-side benchmark (peers.py) against BUILD_DIR. As root it
# first installs the peers and tools that are missing with apt-get; otherwise
# it names them. Extra arguments go to peers.py (--runs N, --only NAME...).
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
packages=(dialog kconfig-frontends-nox valgrind strace python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Please install these Debian packages first (as root):" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
exec python3 "$here/peers.py" --build "$build" "$@"
