#!/usr/bin/env bash
# End to end in tmux on the sample models: F1 sends what the saved model's
# stream holds and saves only current values; F3 then F1 sends the defaults;
# gap mode prints a pattern, goes silent on F2/F10 and returns to the mode
# list; a model file that cannot be replaced gives message 2; a printer that
# resets the connection gives message 6 and nothing is saved.
# Usage: e2e_send.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1
examples=$2
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init send

capture_file="$QB_TMP/lpt1.prn"
qb_ports "LPT1 = file:$capture_file"

# A fresh folder with the samples of one program.
folder() {
  local dir="$QB_TMP/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  shift
  for f in "$@"; do cp "$examples/$f" "$dir/"; done
  echo "$dir"
}

# The model file's dump without its current values: what must not change.
fixed_part() { "$bin/qbmodel" dump "$1" | grep -v '^current = '; }

# Checks that a send wrote exactly the saved model's stream and changed only current values.
check_send() {
  local what=$1 before=$2 after=$3 program=$4
  "$bin/qbmodel" stream "$after" --program "$program" -o "$QB_TMP/expected.prn"
  cmp -s "$capture_file" "$QB_TMP/expected.prn" || qb_fail "$what: the capture is not the saved model's stream"
  [ "$(stat -c %s "$before")" = "$(stat -c %s "$after")" ] || qb_fail "$what: the model's size changed"
  diff <(fixed_part "$before") <(fixed_part "$after") >/dev/null ||
    qb_fail "$what: more than current values changed"
  cmp -s "$before" "$after" && qb_fail "$what: the changed value was not saved"
  return 0
}

# ---- BOOTDESK: change a value, F1, Y ----
dir=$(folder boot QB2480C.STA QB2480Q.STA QB2480G.GAP)
cp "$dir/QB2480C.STA" "$QB_TMP/before.sta"
rm -f "$capture_file"
qb_start "$dir" 80 25 "'$bin/bootdesk'"
qb_wait_for "QB-2480K"
qb_open_first_model
qb_change_first_value
qb_answer_yes F1
qb_wait_for "status=0"
qb_capture | grep -qF "打印机设置被改变了。" || qb_fail "bootdesk: no message 9 after the send"
check_send bootdesk "$QB_TMP/before.sta" "$dir/QB2480C.STA" bootdesk

# ---- BOOTDESK: F3 then F1 sends the defaults ----
rm -f "$capture_file"
qb_start "$dir" 80 25 "'$bin/bootdesk'"
qb_wait_for "缺省"
qb_answer_yes F3
sleep 0.3
qb_answer_yes F1
qb_wait_for "status=0"
"$bin/qbmodel" dump "$dir/QB2480C.STA" | grep -q '^current = ' &&
  qb_fail "bootdesk: F3 then F1 did not save the defaults"
"$bin/qbmodel" stream "$dir/QB2480C.STA" --program bootdesk -o "$QB_TMP/defaults.prn"
cmp -s "$capture_file" "$QB_TMP/defaults.prn" || qb_fail "bootdesk: F3 then F1 did not send the defaults"

# ---- LIVEDSK: change a value, F1, Y ----
dir=$(folder live QB6100C.STE QB6100Q.STE QB820A.STE QB820B.STE)
cp "$dir/QB6100C.STE" "$QB_TMP/before.ste"
rm -f "$capture_file"
qb_start "$dir" 80 25 "'$bin/livedsk'"
qb_wait_for "QB-6100"
qb_keys Enter
qb_wait_for "缺省"
qb_change_first_value
qb_answer_yes F1
qb_wait_for "status=0"
qb_capture | grep -qF "打印机设置被改变了。" || qb_fail "livedsk: no message 9 after the send"
check_send livedsk "$QB_TMP/before.ste" "$dir/QB6100C.STE" livedsk

# ---- BOOTDESK gap mode ----
dir=$(folder gap QB2480C.STA QB2480G.GAP)
rm -f "$capture_file"
qb_start "$dir" 80 25 "'$bin/bootdesk'"
qb_wait_for "QB-2480K"
qb_keys Enter
qb_wait_for "Gap setting"
qb_keys Right Enter
qb_wait_for "对打印纸"
qb_keys F5
sleep 0.5
cmp -s "$capture_file" "$(dirname "$0")/../../examples/qb2480-bidir.prn" ||
  qb_fail "gap: F5 did not send the pattern bytes unchanged"
qb_capture | grep -qE '^F10' && qb_fail "gap: F10 still in the legend after a pattern"
qb_keys F2
sleep 0.3
qb_keys F10
sleep 0.3
qb_capture | grep -qF "吗 ?" && qb_fail "gap: F2 or F10 asked after a pattern"
qb_capture | grep -qF "对打印纸" || qb_fail "gap: F2 or F10 left the settings screen"
qb_answer_yes F1
qb_wait_for "选择打印机模式"
[ -e "$dir/BOOTDESK.DEF" ] && qb_fail "gap: the gap-setting model was remembered"
qb_keys Left Enter
qb_wait_for "缺省"
qb_keys F2
qb_wait_for "退出吗"
qb_keys y
qb_wait_for "status="
qb_capture | grep -qF "status=0" || qb_fail "gap: the quit did not end normally"
qb_capture | grep -qF "打印机设置被改变了。" || qb_fail "gap: no message 9 at the quit after a gap send"

# ---- A model file that cannot be replaced: message 2, the file intact ----
dir=$(folder ro QB2480C.STA)
rm -f "$capture_file"
qb_start "$dir" 80 25 "'$bin/bootdesk'"
qb_wait_for "QB-2480K"
qb_open_first_model
qb_change_first_value
# The model file is replaced by a folder under the program's feet (read-only
# files do not stop root, who runs CI).
mv "$dir/QB2480C.STA" "$QB_TMP/moved.sta"
mkdir "$dir/QB2480C.STA"
qb_answer_yes F1
qb_wait_for "在设置文件中有一些错误。"
qb_keys Enter
qb_wait_for "status=0"
[ -d "$dir/QB2480C.STA" ] || qb_fail "ro: what stood under the model's name was replaced"
ls -a "$dir" | grep -q '^\.qb-save' && qb_fail "ro: a temporary file was left behind"

# ---- A printer that resets the connection: message 6, nothing saved ----
if command -v python3 >/dev/null; then
  qb_tcp_peer reset
  qb_ports "LPT1 = socket://127.0.0.1:$QB_PEER_PORT"
  dir=$(folder reset QB2480C.STA)
  cp "$dir/QB2480C.STA" "$QB_TMP/before-reset.sta"
  qb_start "$dir" 80 25 "'$bin/bootdesk'"
  qb_wait_for "QB-2480K"
  qb_open_first_model
  qb_change_first_value
  qb_answer_yes F1
  qb_wait_for "打印机未准备好!"
  qb_keys Enter
  sleep 0.3
  qb_capture | grep -qF "status=" && qb_fail "reset: the program ended after a failed send"
  cmp -s "$dir/QB2480C.STA" "$QB_TMP/before-reset.sta" || qb_fail "reset: the model was saved"
fi

qb_finish
