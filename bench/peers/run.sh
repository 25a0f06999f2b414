#!/usr/bin/env bash
# Runs the side-by-side benchmark (peers.py) against BUILD_DIR. As root it
# first installs the peers and tools that are missing with apt-get; otherwise
# it names them. Extra arguments go to peers.py (--runs N, --only NAME...,
# --no-page); a run of every program writes docs/performance.md.
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-deps.sh" dialog kconfig-frontends-nox valgrind strace hyperfine python3
exec python3 "$here/peers.py" --build "$build" "$@"
