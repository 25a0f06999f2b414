#!/usr/bin/env bash
# End to end in tmux: F4 walks the interfaces that the port table defines and
# the header follows, in both programs (a serial port that cannot be opened
# is passed over; LIVEDSK adds the data file before LPT1 comes back).
# Usage: e2e_interfaces.sh BIN_DIR EXAMPLES_DIR
set -u
bin=$1
examples=$2
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init interfaces
tmp=$QB_TMP
trap '[ -n "${socat_pid:-}" ] && kill "$socat_pid" 2>/dev/null; qb_cleanup' EXIT

# A serial line: one end of a pty pair is COM1.
socat pty,raw,echo=0,link="$tmp/ttyA" pty,raw,echo=0,link="$tmp/ttyB" &
socat_pid=$!
for _ in $(seq 50); do [ -e "$tmp/ttyA" ] && break; sleep 0.1; done

qb_ports "LPT1 = file:$tmp/lpt1.prn" "LPT2 = file:$tmp/lpt2.prn" "COM1 = $tmp/ttyA 9600 8N1" \
  "COM2 = $tmp/no-such-device"

# Starts a program in a fresh 80 x 25 session on the named model file.
start() {  # start PROGRAM MODEL DEFNAME
  local dir="$tmp/$1"
  mkdir -p "$dir"
  cp "$examples/$2" "$dir/"
  printf '%-16s' "$2" | tr ' ' '\0' >"$dir/$3"
  qb_start "$dir" 80 25 "'$bin/$1'"
}

# The interface field of the header (row 2 from column 74), waiting for it to read want.
interface_is() {  # interface_is WANT
  local got=""
  for _ in $(seq 30); do
    got=$(qb_capture 2>/dev/null | sed -n 2p | cut -c 70- | sed 's/.*://; s/ *$//')
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  echo "interface shows '$got', expected '$1'"
  return 1
}

cycle() {  # cycle PROGRAM NAMES...
  local program=$1; shift
  interface_is "$1" || qb_fail "$program starts on another interface"
  shift
  for want in "$@"; do
    qb_keys F4
    interface_is "$want" || qb_fail "$program: F4 did not lead to $want"
  done
}

start bootdesk QB2480C.STA BOOTDESK.DEF
cycle bootdesk LPT1 LPT2 COM1 LPT1 LPT2
start livedsk QB6100C.STE LIVEDSK.DEF
cycle livedsk LPT1 LPT2 COM1 文件 LPT1

qb_finish
