#!/usr/bin/env bash
# End-to-end test of the host console's terminal handling (tmux, UTF-8):
# an 80 x 24 terminal is enough and a smaller one drops keys while its notice
# shows; escape sequences of common terminals, sent raw, give their key
# words and an unknown one is one key; Alt+digit in xterm's eight-bit meta
# form is a function key; after a stop and fg every mode is back
# and the next arrow works; at the end the shell's screen returns.
set -u
driver="$1"
. "$(dirname "$0")/../../support/tmux_lib.sh"
qb_init terminal
work=$QB_TMP
tm() { tmux -L "$QB_SOCKET" "$@"; }
check() { qb_check "$@"; }
fail() { qb_fail "$@"; }
pane() { tm capture-pane -p -t qb; }
row() { pane | sed -n "${1}p"; }
wait_for() {  # waits up to 5 s for the text on the pane
  for _ in $(seq 50); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; pane; return 1
}
# The driver shows the last key word on row 12.
key_is() { wait_for "key $1" >/dev/null; [ "$(row 12 | sed 's/ *$//')" = "key $1" ]; }
raw() { tm send-keys -t qb -H "$@"; }  # bytes in hex, as a terminal sends them

tm -f /dev/null new-session -d -s qb -x 80 -y 24 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=screen LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
tm set-option -g status off >/dev/null
tm set-option -g window-size manual >/dev/null
wait_for '$' || exit 1
tm send-keys -t qb "clear; echo shell-line-before; $driver" Enter
wait_for '打印机设置工具' || exit 1

# --- 80 x 24 is enough.
check "80 x 24 shows the screen, no notice" bash -c '! grep -q "Terminal too small" <<<"$1"' _ "$(pane)"
check "frame on row 5 at 80 x 24" grep -q '^╔══' <<<"$(row 5)"

# --- Sequences of common terminals, sent as raw bytes (each differs from the last).
seq_gives() {  # seq_gives WORD HEX...
  local word="$1"; shift
  raw "$@"
  key_is "$word"
}
check "VT220 F1 ESC[11~" seq_gives 3B00 1b 5b 31 31 7e
check "VT220 F12 ESC[24~" seq_gives 8600 1b 5b 32 34 7e
check "Linux console F5 ESC[[E" seq_gives 3F00 1b 5b 5b 45
check "Linux console F1 ESC[[A" seq_gives 3B00 1b 5b 5b 41
check "Home ESC[1~" seq_gives 4700 1b 5b 31 7e
check "End ESC OF" seq_gives 4F00 1b 4f 46
check "Home ESC[H" seq_gives 4700 1b 5b 48
check "End ESC[4~" seq_gives 4F00 1b 5b 34 7e
check "Up in normal cursor mode ESC[A" seq_gives 4800 1b 5b 41
check "Alt+1 is F1" seq_gives 3B00 1b 31
check "Alt+2 in xterm's eight-bit meta form (U+00B2) is F2" seq_gives 3C00 c2 b2
check "Alt+0 in xterm's eight-bit meta form (U+00B0) is F10" seq_gives 4400 c2 b0
check "an unknown sequence is one key word" seq_gives FF00 1b 5b 39 39 3b 39 7e
check "nothing of it is left over" seq_gives 1579 79
check "xterm's Ctrl+Up is one unknown key" seq_gives FF00 1b 5b 31 3b 35 41
tm send-keys -t qb Y
check "and the next key is itself" key_is 1559

# --- Smaller than 80 x 24: the notice, and keys do nothing meanwhile.
tm resize-window -t qb -x 80 -y 23
check "notice at 80 x 23" wait_for 'Terminal too small'
check "the notice is in Chinese too" wait_for '终端窗口太小'
tm send-keys -t qb y
sleep 0.3
tm send-keys -t qb C-l
sleep 0.3
tm resize-window -t qb -x 80 -y 24
check "screen back at 80 x 24" wait_for '打印机设置工具'
check "the key typed meanwhile did not act" key_is 1559

# --- A stop and fg: every terminal mode is back before the next key.
child="$(pgrep -n -f "^$driver\$")"
if [ -z "$child" ]; then
  fail "driver process not found"
else
  kill -TSTP "$child"
  check "stopped: the shell has the terminal" wait_for 'Stopped'
  tm send-keys -t qb "fg" Enter
  tm send-keys -t qb Down
  check "screen repainted after fg" wait_for '打印机设置工具'
  check "the first arrow after fg works" key_is 5000
  tm send-keys -t qb Up
  check "and the next one" key_is 4800
  check "frame repainted after fg" grep -q '^╔══' <<<"$(row 5)"
  # Kept raw: Ctrl-C is still a key.
  tm send-keys -t qb C-c
  check "raw mode back after fg (Ctrl-C is a key)" key_is 2E03
fi

# --- The end: the shell's own screen returns, the message after it.
tm send-keys -t qb Escape
wait_for '打印机设置被改变了。' || exit 1
check "the shell's screen is back" [ "$(row 1)" = "shell-line-before" ]
check "the end message ends with a line end" [ "$(pane | grep -A1 -F '打印机设置被改变了。' | tail -1)" = '$' ]

qb_finish
