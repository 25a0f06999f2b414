#!/usr/bin/env bash
# End-to-end runs of both programs in tmux on the sample models: the selection
# and settings screens cell by cell against golden captures, the quit path,
# the remembered model at the next start, and the no-models message.
# Usage: e2e_screens.sh BIN_DIR EXAMPLES_DIR GOLDEN_DIR
# With QB_UPDATE_GOLDEN=1 the captures are written to GOLDEN_DIR instead.
set -euo pipefail

bin=$1
examples=$2
golden=$3
socket=qb-screens
session=screens-$$
tmp=$(mktemp -d)
failures=0

cleanup() {
  tmux -L "$socket" kill-session -t "$session" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/config/quillarbridge"
echo "LPT1 = file:$tmp/lpt1.prn" >"$tmp/config/quillarbridge/ports"

# Starts a program in a fresh 80 x 25 session, in the given folder.
start() {
  local program=$1 folder=$2
  tmux -L "$socket" kill-session -t "$session" 2>/dev/null || true
  tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
    "cd '$folder' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_CONFIG_HOME='$tmp/config' \
     '$bin/$program'; printf 'status=%d' \$?; sleep 120"
  tmux -L "$socket" set-option -t "$session" status off >/dev/null
}

capture() { tmux -L "$socket" capture-pane -p -t "$session"; }
keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }

# Waits until the pane shows the text, then lets the repaint settle.
wait_for() {
  for _ in $(seq 100); do
    if capture | grep -qF -- "$1"; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for: $1"
  capture
  exit 1
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Compares the pane with a golden capture (or writes it when updating).
check() {
  local name=$1 got="$tmp/$1.txt"
  capture >"$got"
  if [ -n "${QB_UPDATE_GOLDEN:-}" ]; then
    cp "$got" "$golden/$name.txt"
    return 0
  fi
  diff -u "$golden/$name.txt" "$got" || fail "screen $name differs from its golden capture"
}

# After a quit the pane holds nothing but the given line.
check_only_line() {
  local want=$1 got
  got=$(capture | grep -v '^ *$' || true)
  [ "$got" = "$want" ] || fail "expected only '$want' on the screen, got: $got"
}

# ---- LIVEDSK ----
live="$tmp/live"
mkdir -p "$live"
cp "$examples"/*.STE "$live/"
start livedsk "$live"
wait_for "选择您需要设置的打印机"
check livedsk_printers
keys Right Enter
wait_for "选择打印机模式"
check livedsk_modes
keys F10
wait_for "选择您需要设置的打印机"
keys Left Enter
wait_for "F5:排纸"
check livedsk_settings
keys F2
wait_for "退出吗"
keys y
wait_for "status="
check_only_line "status=0"
[ "$(head -c 11 "$live/LIVEDSK.DEF")" = "QB6100C.STE" ] || fail "LIVEDSK.DEF does not name QB6100C.STE"

# The next start opens the remembered model directly.
start livedsk "$live"
wait_for "F5:排纸"
check livedsk_settings
keys F2 y
wait_for "status="
check_only_line "status=0"

# ---- BOOTDESK ----
boot="$tmp/boot"
mkdir -p "$boot"
cp "$examples"/*.STA "$examples"/*.GAP "$boot/"
start bootdesk "$boot"
wait_for "选择您需要设置的打印机"
check bootdesk_printers
keys Enter
wait_for "选择打印机模式"
check bootdesk_modes
keys Enter
wait_for "F4:改变接口"
check bootdesk_settings
keys F2 n
sleep 0.5
capture | grep -qF "退出吗" && fail "the quit question stayed after N"
keys F2 y
wait_for "status="
check_only_line "status=0"

# ---- No model files ----
empty="$tmp/empty"
mkdir -p "$empty"
start bootdesk "$empty"
wait_for "status="
# Message 7 has no line end of its own; the shell screen gets one at exit.
check_only_line "无法找到设置文件。
bootdesk: no model files (*.STA, *.GAP) in the current directory
status=1"

# ---- Command line and port table, before any screen ----
version=$("$bin/bootdesk" --version </dev/null)
[[ $version == "bootdesk (Quillarbridge) "* ]] || fail "--version printed: $version"
"$bin/livedsk" --help </dev/null | grep -q "^Usage: livedsk" || fail "--help shows no usage"
"$bin/bootdesk" -h </dev/null | grep -q "Exit status" || fail "-h does not list the exit statuses"
XDG_CONFIG_HOME="$tmp/config" "$bin/livedsk" --ports </dev/null | grep -q "^LPT1  file:.*ready" ||
  fail "--ports does not list LPT1 as a ready capture file"
rc=0
"$bin/bootdesk" --bogus </dev/null >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" -eq 2 ] || fail "an unknown argument gave status $rc, not 2"
grep -q "Usage: bootdesk" "$tmp/err" || fail "an unknown argument printed no usage on stderr"
[ ! -s "$tmp/out" ] || fail "an unknown argument wrote to stdout"
mkdir -p "$tmp/bad/quillarbridge"
echo "LPT1 maybe" >"$tmp/bad/quillarbridge/ports"
rc=0
(cd "$boot" && XDG_CONFIG_HOME="$tmp/bad" "$bin/bootdesk" </dev/null >"$tmp/out" 2>"$tmp/err") || rc=$?
[ "$rc" -eq 1 ] || fail "a malformed port table gave status $rc, not 1"
grep -q "ports" "$tmp/err" || fail "a malformed port table was not named on stderr"
[ ! -s "$tmp/out" ] || fail "a malformed port table still started the program"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all screen checks passed"
