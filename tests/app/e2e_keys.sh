#!/usr/bin/env bash
# End-to-end runs of the key overlay in tmux at 80 x 24: "?" on the settings
# screen of LIVEDSK, of BOOTDESK and of BOOTDESK's gap mode shows the keys of
# the active mode in a framed box (against golden captures); the key that
# closes it does nothing else and the terminal shows, colours included,
# exactly what it showed before (a blank counts by its background). The
# settings screen also shows the same under terminal entries whose moves
# tmux takes differently (xterm's repeats, ansi's tab sequence).
# Usage: e2e_keys.sh BIN_DIR EXAMPLES_DIR GOLDEN_DIR
# With QB_UPDATE_GOLDEN=1 the captures are written to GOLDEN_DIR instead.
set -euo pipefail

bin=$1
examples=$2
golden=$3
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init keys
tmp=$QB_TMP
qb_ports "LPT1 = file:$tmp/lpt1.prn"

# A folder with copies of the named sample models.
folder() {
  local dir="$tmp/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp "$examples/$f" "$dir/"; done
  echo "$dir"
}

# What the pane shows, colours included (a blank by its background alone,
# since its foreground shows nowhere).
capture_colours() {
  tmux -L "$QB_SOCKET" capture-pane -e -p -t "$(qb_target)" |
    python3 "$(dirname "$0")/../support/pane_look.py"
}

# Waits until the pane no longer shows the text.
wait_gone() {
  for _ in $(seq 50); do
    qb_capture | grep -qF -- "$1" || { sleep 0.3; return 0; }
    sleep 0.1
  done
  qb_fail "still shown: $1"
}

# On the settings screen: "?", the overlay against its golden capture, then
# the closing key; the pane must be as before and show no question.
check_overlay() {
  local name=$1 closer=$2 before after
  before=$(capture_colours)
  qb_keys '?'
  qb_wait_for "按键说明"
  qb_check_golden "$name" "$golden"
  qb_keys "$closer"
  wait_gone "按键说明"
  after=$(capture_colours)
  [ "$before" = "$after" ] || {
    qb_fail "$name: the screen after $closer differs from the one before '?'"
    diff <(echo "$before" | tr ')' '\n') <(echo "$after" | tr ')' '\n') || true
  }
  qb_capture | grep -qF "吗 ?" && qb_fail "$name: $closer asked a question after closing the overlay"
  return 0
}

# ---- LIVEDSK: F2 closes the overlay and does not quit ----
dir=$(folder live QB6100C.STE)
qb_start "$dir" 80 24 "'$bin/livedsk'"
qb_wait_for "选择您需要设置的打印机"
qb_keys Enter
qb_wait_for "F5:排纸"
check_overlay livedsk_keys F2
qb_capture | grep -qF "status=" && qb_fail "livedsk: F2 after the overlay ended the program"

# ---- BOOTDESK: F10 closes it and does not go back ----
# Under xterm's entry, which has rep: tmux repeats only ASCII, so a frame
# written as one box-drawing character and a repeat would show broken.
dir=$(folder boot QB2480C.STA)
qb_start "$dir" 80 24 "TERM=xterm-256color '$bin/bootdesk'"
qb_wait_for "选择您需要设置的打印机"
qb_keys Enter
qb_wait_for "选择打印机模式"
qb_keys Enter
qb_wait_for "F4:改变接口"
check_overlay bootdesk_keys F10
qb_capture | grep -qF "选择打印机模式" && qb_fail "bootdesk: F10 after the overlay went back"

# ---- BOOTDESK gap mode: Enter closes it and opens no value list ----
dir=$(folder gap QB2480C.STA QB2480G.GAP)
qb_start "$dir" 80 24 "'$bin/bootdesk'"
qb_wait_for "QB-2480K"
qb_keys Enter
qb_wait_for "Gap setting"
qb_keys Right Enter
qb_wait_for "对打印纸"
check_overlay gap_keys Enter
qb_capture | grep -qF "ESC :条目" && qb_fail "gap: Enter after the overlay opened the value list"

# ---- BOOTDESK under ansi's entry, whose tab is a sequence (CSI I) that tmux
# ignores: the settings screen shows as under the default entry ----
dir=$(folder ansi QB2480C.STA QB2480Q.STA QB2480G.GAP)
shown=()
for term in "" ansi; do
  rm -f "$dir/BOOTDESK.DEF"
  qb_start "$dir" 80 25 "${term:+TERM=$term }'$bin/bootdesk'"
  qb_wait_for "选择您需要设置的打印机"
  qb_keys Enter
  qb_wait_for "选择打印机模式"
  qb_keys Enter
  qb_wait_for "F4:改变接口"
  shown+=("$(qb_capture)")
done
[ "${shown[0]}" = "${shown[1]}" ] || {
  qb_fail "bootdesk under TERM=ansi: the settings screen differs from the one under tmux's entry"
  diff <(echo "${shown[0]}") <(echo "${shown[1]}") || true
}

qb_finish
