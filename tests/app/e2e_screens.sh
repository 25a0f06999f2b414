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
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init screens
tmp=$QB_TMP
qb_ports "LPT1 = file:$tmp/lpt1.prn"

# Starts a program in a fresh 80 x 25 session, in the given folder.
start() { qb_start "$2" 80 25 "'$bin/$1'"; }

# After a quit the pane holds nothing but the given line.
check_only_line() {
  local want=$1 got
  got=$(qb_capture | grep -v '^ *$' || true)
  [ "$got" = "$want" ] || qb_fail "expected only '$want' on the screen, got: $got"
}

# ---- LIVEDSK ----
live="$tmp/live"
mkdir -p "$live"
cp "$examples"/*.STE "$live/"
start livedsk "$live"
qb_wait_for "选择您需要设置的打印机"
qb_check_golden livedsk_printers "$golden"
qb_keys Right Enter
qb_wait_for "选择打印机模式"
qb_check_golden livedsk_modes "$golden"
qb_keys F10
qb_wait_for "选择您需要设置的打印机"
qb_keys Left Enter
qb_wait_for "F5:排纸"
qb_check_golden livedsk_settings "$golden"
qb_keys F2
qb_wait_for "退出吗"
qb_keys y
qb_wait_for "status="
check_only_line "status=0"
[ "$(head -c 11 "$live/LIVEDSK.DEF")" = "QB6100C.STE" ] || qb_fail "LIVEDSK.DEF does not name QB6100C.STE"

# The next start opens the remembered model directly.
start livedsk "$live"
qb_wait_for "F5:排纸"
qb_check_golden livedsk_settings "$golden"
qb_keys F2 y
qb_wait_for "status="
check_only_line "status=0"

# ---- BOOTDESK ----
boot="$tmp/boot"
mkdir -p "$boot"
cp "$examples"/*.STA "$examples"/*.GAP "$boot/"
start bootdesk "$boot"
qb_wait_for "选择您需要设置的打印机"
qb_check_golden bootdesk_printers "$golden"
qb_keys Enter
qb_wait_for "选择打印机模式"
qb_check_golden bootdesk_modes "$golden"
qb_keys Enter
qb_wait_for "F4:改变接口"
qb_check_golden bootdesk_settings "$golden"
qb_keys F2 n
sleep 0.5
qb_capture | grep -qF "退出吗" && qb_fail "the quit question stayed after N"
qb_keys F2 y
qb_wait_for "status="
check_only_line "status=0"

# ---- No model files ----
empty="$tmp/empty"
mkdir -p "$empty"
start bootdesk "$empty"
qb_wait_for "status="
# Message 7 has no line end of its own; the shell screen gets one at exit.
check_only_line "无法找到设置文件。
bootdesk: no model files (*.STA, *.GAP) in the current directory
status=1"

# ---- Command line and port table, before any screen ----
version=$("$bin/bootdesk" --version </dev/null)
[[ $version == "bootdesk (Quillarbridge) "* ]] || qb_fail "--version printed: $version"
"$bin/livedsk" --help </dev/null | grep -q "^Usage: livedsk" || qb_fail "--help shows no usage"
"$bin/bootdesk" -h </dev/null | grep -q "Exit status" || qb_fail "-h does not list the exit statuses"
XDG_CONFIG_HOME="$QB_TMP/config" "$bin/livedsk" --ports </dev/null | grep -q "^LPT1  file:.*ready" ||
  qb_fail "--ports does not list LPT1 as a ready capture file"
rc=0
"$bin/bootdesk" --bogus </dev/null >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" -eq 2 ] || qb_fail "an unknown argument gave status $rc, not 2"
grep -q "Usage: bootdesk" "$tmp/err" || qb_fail "an unknown argument printed no usage on stderr"
[ ! -s "$tmp/out" ] || qb_fail "an unknown argument wrote to stdout"
mkdir -p "$tmp/bad/quillarbridge"
echo "LPT1 maybe" >"$tmp/bad/quillarbridge/ports"
rc=0
(cd "$boot" && XDG_CONFIG_HOME="$tmp/bad" "$bin/bootdesk" </dev/null >"$tmp/out" 2>"$tmp/err") || rc=$?
[ "$rc" -eq 1 ] || qb_fail "a malformed port table gave status $rc, not 1"
grep -q "ports" "$tmp/err" || qb_fail "a malformed port table was not named on stderr"
[ ! -s "$tmp/out" ] || qb_fail "a malformed port table still started the program"

qb_finish
