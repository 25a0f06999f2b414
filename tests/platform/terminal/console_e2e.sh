#!/usr/bin/env bash
# End-to-end test of the host console in a real terminal (tmux, 80 x 25,
# UTF-8): frame, separator, Chinese text and highlight where they belong,
# keys as BIOS key words, raw mode, and the terminal modes restored after a
# normal end, after SIGTERM and after a crash. Also: piped output gives message 15 in UTF-8.
set -u
driver="$1"
. "$(dirname "$0")/../../support/tmux_lib.sh"
qb_init console
work=$QB_TMP
tm() { tmux -L "$QB_SOCKET" "$@"; }
check() { qb_check "$@"; }
fail() { qb_fail "$@"; }

# Row n (1-based) of the pane as text.
row() { tm capture-pane -p -t qb | sed -n "${1}p"; }
# Waits until the pane shows the text (up to 5 s).
wait_for() {
  for _ in $(seq 50); do
    tm capture-pane -p -t qb | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; tm capture-pane -p -t qb; return 1
}

# --- Piped standard output: no terminal, message 15 converted to UTF-8.
out="$(LC_ALL=C "$driver" </dev/null | cat)"
check "piped output is message 15 in UTF-8" [ "$out" = "在系统中没有ANSI.SYS文件。" ]

# --- A shell in an 80 x 25 UTF-8 terminal.
tm -f /dev/null new-session -d -s qb -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=screen LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
tm set-option -g status off >/dev/null
tm set-option -g window-size manual >/dev/null
wait_for '$' || exit 1
tm send-keys -t qb "stty -a > $work/before" Enter
tm send-keys -t qb "clear; echo shell-line-before; $driver" Enter
wait_for '打印机设置工具' || exit 1

sep="$(printf '═%.0s' $(seq 80))"
mid="$(printf '═%.0s' $(seq 78))"
check "title on row 1" [ "$(row 1 | sed 's/ *$//')" = "打印机设置工具" ]
check "separator on row 3" [ "$(row 3)" = "$sep" ]
check "frame top on row 5" [ "$(row 5)" = "╔${mid}╗" ]
check "frame bottom on row 7" [ "$(row 7)" = "╚${mid}╝" ]
r6="$(row 6)"
check "names inside the frame" [ "$r6" = "║ 打印机         和图然技$(printf '%*s' 54 '')║" ]
check "legend text" [ "$(row 10 | sed 's/ *$//')" = "F2 :退出" ]

# The highlighted field (15 cells from column 18) shows swapped colours.
esc6="$(tm capture-pane -p -e -t qb | sed -n 6p)"
check "highlight has a light background" grep -qE $'\e\\[[0-9;]*47[;m][^\e]*和图然技' <<<"$esc6"
check "text before the highlight is not highlighted" \
  bash -c '! grep -qE $'"'"'\e\[[0-9;]*47[;m][^\e]*打印机'"'"' <<<"$1"' _ "$esc6"

# Keys as BIOS words; Ctrl-C arrives as a key while Ctrl-Break is hooked.
key_is() { wait_for "key $1" >/dev/null; [ "$(row 12 | sed 's/ *$//')" = "key $1" ]; }
tm send-keys -t qb y;  check "y is 1579" key_is 1579
tm send-keys -t qb Y;  check "Y is 1559" key_is 1559
tm send-keys -t qb F1; check "F1 is 3B00" key_is 3B00
tm send-keys -t qb M-2; check "Alt+2 is F2" key_is 3C00
tm send-keys -t qb Down; check "Down is 5000" key_is 5000
tm send-keys -t qb C-c; check "Ctrl-C is 2E03 and does not stop the program" key_is 2E03
tm send-keys -t qb BSpace; check "Backspace is 0E08" key_is 0E08
# Narrow GB2312 characters keep their second cell blank: no old text shows through.
tm send-keys -t qb q; key_is 1071
check "curly quotes leave nothing of the text they replace" \
  [ "$(row 14 | sed 's/ *$//')" = "“ 开” GHIJ" ]
# A terminal smaller than 80 x 24 shows a notice; back at full size the screen returns.
tm resize-window -t qb -x 60 -y 20
check "notice while the terminal is too small" wait_for 'Terminal too small'
tm resize-window -t qb -x 80 -y 25
check "screen repainted after the resize" wait_for '打印机设置工具'
check "frame back after the resize" [ "$(row 5)" = "╔${mid}╗" ]
tm send-keys -t qb Escape
wait_for '打印机设置被改变了。' || exit 1
check "the shell's screen is back as it was" [ "$(row 1)" = "shell-line-before" ]
check "end message right after it" [ "$(row 2)" = "打印机设置被改变了。" ]
check "prompt on its own line after the message" [ "$(row 3)" = '$' ]

# --- Signals while the full screen is active. The driver runs under a plain
# sh that records the terminal modes right after it dies: an interactive
# shell would put back modes it saved itself and hide a missing restore.
signal_restores() {  # signal_restores SIGNAL NAME
  local after="$work/after-$2"
  tm send-keys -t qb "clear; sh -c 'ulimit -c 0; $driver; stty -a > $after'" Enter
  wait_for '打印机设置工具' || return 1
  local child
  child="$(pgrep -n -f "^$driver\$")"
  [ -n "$child" ] || { echo "driver process not found"; return 1; }
  kill "-$1" "$child"
  for _ in $(seq 50); do [ -s "$after" ] && break; sleep 0.1; done
  cmp -s "$work/before" "$after"
}
# The same for a normal end (Esc ends the driver).
normal_end_restores() {
  local after="$work/after-end"
  tm send-keys -t qb "clear; sh -c '$driver; stty -a > $after'" Enter
  wait_for '打印机设置工具' || return 1
  tm send-keys -t qb Escape
  for _ in $(seq 50); do [ -s "$after" ] && break; sleep 0.1; done
  cmp -s "$work/before" "$after"
}
check "terminal modes restored after a normal end" normal_end_restores
check "terminal modes restored after SIGTERM" signal_restores TERM term
check "terminal modes restored after SIGHUP" signal_restores HUP hup
check "terminal modes restored after a crash (SIGSEGV)" signal_restores SEGV crash

qb_finish
