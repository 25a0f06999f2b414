#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, or the
# packages named as arguments (scripts/install-deps.sh dialog valgrind).
# As root it installs what is missing with apt-get; otherwise it names them.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev pkg-config libncurses-dev
          libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev tmux socat python3 procps locales
          clang-format libcups2-dev cups-daemon cups-client dpkg-dev man-db groff-base lintian
          ansible-core)
[ $# -gt 0 ] && packages=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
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
