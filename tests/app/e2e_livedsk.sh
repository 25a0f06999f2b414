#!/usr/bin/env bash
# End to end in tmux on the sample models: LIVEDSK writes a data file that
# holds exactly the saved model's stream and ends without a message, its
# prompts laid out as their golden captures show, with a subdirectory and
# without; F5
# ejects one page (one byte 0x0C); the header shows LPT1 again after going
# back and choosing another model.
# Usage: e2e_livedsk.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1
examples=$2
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init livedsk

capture_file="$QB_TMP/lpt1.prn"
qb_ports "LPT1 = file:$capture_file"
dir="$QB_TMP/live"

golden="$(dirname "$0")/golden"

# Compares the help rows 20 and 21 and the cursor's place with a golden
# capture (or writes it when updating), so that a prompt's text, the
# subdirectory shown and the field where typing lands are checked to the column.
check_prompt() {
  local name=$1 got="$QB_TMP/$1.txt"
  { qb_capture | sed -n 20,21p
    tmux -L "$QB_SOCKET" display-message -p -t "$(qb_target)" 'cursor at column #{e|+:#{cursor_x},1}, row #{e|+:#{cursor_y},1}'
  } >"$got"
  if [ -n "${QB_UPDATE_GOLDEN:-}" ]; then
    cp "$got" "$golden/$name.txt"
    return 0
  fi
  diff -u "$golden/$name.txt" "$got" || qb_fail "prompt $name differs from its golden capture"
}

# A fresh folder with LIVEDSK's samples.
fresh() {
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$examples"/*.STE "$dir/"
}

# Starts LIVEDSK on the first printer's escape-code mode.
start_settings() {
  qb_start "$dir" 80 25 "'$bin/livedsk'"
  qb_wait_for "QB-6100"
  qb_keys Enter
  qb_wait_for "缺省"
}

# ---- F4 to the data file, F1, Y, a subdirectory and a name ----
fresh
cp "$dir/QB6100C.STE" "$QB_TMP/before.ste"
start_settings
qb_change_first_value
qb_keys F4
qb_wait_for "文件"
qb_keys F1
qb_wait_for "生成吗"
qb_keys y
qb_wait_for "子目录"
qb_keys -l OUT
sleep 0.3
check_prompt livedsk_directory_prompt
qb_keys Enter
qb_wait_for "文件名"
qb_keys -l ABC
sleep 0.3
check_prompt livedsk_name_prompt
qb_keys Enter
qb_wait_for "status="
qb_capture | grep -qF "status=0" || qb_fail "data file: the run did not end normally"
qb_capture | grep -v '^ *$' | grep -v 'status=' | grep -q . && qb_fail "data file: something was printed at the end"
[ -f "$dir/OUT/ABC._PR" ] || qb_fail "data file: OUT/ABC._PR was not written"
"$bin/qbmodel" stream "$dir/QB6100C.STE" --program livedsk >"$QB_TMP/expected.prn"
cmp -s "$dir/OUT/ABC._PR" "$QB_TMP/expected.prn" || qb_fail "data file: not the saved model's stream"
cmp -s "$dir/QB6100C.STE" "$QB_TMP/before.ste" && qb_fail "data file: the model was not saved"
[ -e "$capture_file" ] && qb_fail "data file: bytes went to LPT1 as well"

# ---- An empty subdirectory: the name prompt shows the empty field, the file lands here ----
fresh
start_settings
qb_keys F4
qb_wait_for "文件"
qb_keys F1
qb_wait_for "生成吗"
qb_keys y
qb_wait_for "子目录"
qb_keys Enter
qb_wait_for "文件名"
qb_keys -l ABC
sleep 0.3
check_prompt livedsk_name_prompt_no_directory
qb_keys Enter
qb_wait_for "status="
[ -f "$dir/ABC._PR" ] || qb_fail "data file without a subdirectory: ABC._PR was not written"

# ---- F5 on LPT1: exactly one byte 0x0C ----
fresh
rm -f "$capture_file"
start_settings
qb_keys F5
sleep 0.5
[ "$(od -An -tx1 "$capture_file" 2>/dev/null | tr -d ' \n')" = "0c" ] ||
  qb_fail "eject: LPT1 did not get exactly one byte 0x0C"

# ---- The header shows LPT1 again after going back and choosing a model ----
qb_keys F4
qb_wait_for "文件"
qb_keys F10
qb_wait_for "选择您需要设置的打印机"
qb_keys Right Enter
qb_wait_for "模式"
for _ in 1 2 3; do
  qb_capture | grep -qF "缺省" && break
  qb_keys Enter
  sleep 0.5
done
qb_wait_for "缺省"
qb_capture | sed -n 2p | grep -qF "LPT1" || qb_fail "header: LPT1 not shown after choosing another model"
qb_keys F2
qb_wait_for "退出吗"
qb_keys y
qb_wait_for "status=0"

qb_finish
