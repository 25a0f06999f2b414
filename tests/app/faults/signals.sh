#!/usr/bin/env bash
# Signals at each kind of screen of the real programs, run from a shell in a
# tmux pane: SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program with the
# terminal as it was (stty -a before and after), the status of the signal and
# nothing left behind in the folder; SIGTSTP stops it with the terminal
# restored, and fg brings it back where it was, to be quit as usual or ended
# by SIGTERM with the shell's screen and cursor back; a terminal that goes
# away ends the program.
# Usage: signals.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
. "$(dirname "$0")/faults_lib.sh"
fault_init signals "$1" "$2"
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"
PROGRAM_NAME=livedsk

# Starts an interactive shell in a fresh pane, in the folder.
shell_in() {
  fault_session "$1" "PS1='$ ' bash --norc --noprofile -i"
  qb_wait_for '$'
}

# Keys that bring the program from its start to the screen, and the text that shows it.
# A start on a remembered model is the settings screen; without one, the printer list.
reach() {
  case $1 in
    selection) REMEMBER="" KEYS="" SHOWN="QB-6100" QUIT="Escape" ;;
    settings) REMEMBER=QB6100Q.STE KEYS="" SHOWN="缺省" QUIT="F2 =吗 y" ;;
    list) REMEMBER=QB6100Q.STE KEYS="Enter" SHOWN="ESC :" QUIT="Escape F2 =吗 y" ;;
    question) REMEMBER=QB6100Q.STE KEYS="F2 =吗" SHOWN="吗 ?" QUIT="y" ;;
    prompt) REMEMBER=QB6100Q.STE KEYS="F4 =文件 F1 =吗 y =子目录" SHOWN="子目录" QUIT="Escape F2 =吗 y" ;;
  esac
}

# Starts the program from the shell and brings it to the screen; with a second
# argument "job", as a job of the shell itself (so that a stop reaches the shell).
start_at() {
  reach "$1"
  dir=$(fault_folder "$1" "$examples" QB6100C.STE QB6100Q.STE QB820A.STE)
  [ -z "$REMEMBER" ] || fault_selection "$dir/LIVEDSK.DEF" "$REMEMBER"
  listing=$(ls -A "$dir" | md5sum)
  shell_in "$dir"
  # Else in a subshell, so that an end by SIGINT does not abandon the rest of the line.
  local run="('$bin/livedsk'; echo status=\$?)"
  [ "${2:-}" = job ] && run="'$bin/livedsk'"
  qb_keys "clear; stty -a >'$QB_TMP/before'; $run; stty -a >'$QB_TMP/after'" Enter
  qb_wait_for "接口"
  fault_keys $KEYS
  qb_wait_for "$SHOWN"
}

# Checks the pane's terminal and the folder after the program ended.
check_after() {
  local what=$1 want=$2 got
  got=$(fault_status)
  [ "$got" = "$want" ] || qb_fail "$what: status $got, expected $want"
  sleep 0.3
  diff "$QB_TMP/before" "$QB_TMP/after" >/dev/null || qb_fail "$what: stty -a differs after the end"
  qb_capture | tail -n +2 | grep -q '^\$' || qb_fail "$what: the pane does not show the shell"
  [ "$(ls -A "$dir" | md5sum)" = "$listing" ] || qb_fail "$what: files left behind: $(ls -A "$dir")"
}

for screen in selection settings list question prompt; do
  for sig in TERM HUP INT QUIT; do
    start_at "$screen"
    kill -"$sig" "$(fault_pid)" || qb_fail "SIG$sig at the $screen: the program is not running"
    check_after "SIG$sig at the $screen" "$((128 + $(kill -l "$sig")))"
  done

  # Ctrl-Z is a key in raw mode; a stop comes as SIGTSTP from outside.
  start_at "$screen" job
  kill -TSTP "$(fault_pid)" || qb_fail "SIGTSTP at the $screen: the program is not running"
  qb_wait_for "Stopped"
  diff "$QB_TMP/before" "$QB_TMP/after" >/dev/null ||
    qb_fail "SIGTSTP at the $screen: the terminal is not restored while stopped"
  rm -f "$QB_TMP/after"
  qb_keys "clear; fg; echo status=\$?; stty -a >'$QB_TMP/after'" Enter
  qb_wait_for "$SHOWN"
  fault_keys $QUIT
  check_after "SIGTSTP and fg at the $screen" 0
done

# The pane's cursor flag and alternate-screen flag, as "cursor=C alternate=A".
pane_modes() {
  tmux -L "$QB_SOCKET" display-message -p -t "$(qb_target)" 'cursor=#{cursor_flag} alternate=#{alternate_on}'
}

# Stops and continues arm the handlers again: a second stop and then SIGTERM
# after fg still give the shell's screen back with a visible cursor.
for screen in selection settings list; do
  start_at "$screen" job
  for stop in first second; do
    kill -TSTP "$(fault_pid)" || qb_fail "$stop SIGTSTP at the $screen: the program is not running"
    qb_wait_for "Stopped"
    [ "$(pane_modes)" = "cursor=1 alternate=0" ] ||
      qb_fail "$stop SIGTSTP at the $screen: the shell's screen is not back ($(pane_modes))"
    qb_keys "clear; fg; echo status=\$?" Enter
    qb_wait_for "$SHOWN"
    [ "$(pane_modes)" = "cursor=0 alternate=1" ] ||
      qb_fail "fg after the $stop stop at the $screen: the full screen is not back ($(pane_modes))"
  done
  kill -TERM "$(fault_pid)" || qb_fail "SIGTERM after fg at the $screen: the program is not running"
  got=$(fault_status)
  [ "$got" = 143 ] || qb_fail "SIGTERM after fg at the $screen: status $got, expected 143"
  [ "$(pane_modes)" = "cursor=1 alternate=0" ] ||
    qb_fail "SIGTERM after fg at the $screen: the shell's screen and cursor are not back ($(pane_modes))"
  qb_capture | grep -q '^\$' || qb_fail "SIGTERM after fg at the $screen: the pane does not show the shell"
  [ "$(ls -A "$dir" | md5sum)" = "$listing" ] ||
    qb_fail "SIGTERM after fg at the $screen: files left behind: $(ls -A "$dir")"
done

# The terminal goes away (the pane is killed): the program ends at once
# instead of spinning on a terminal it can no longer read.
for screen in settings list prompt; do
  start_at "$screen"
  pid=$(fault_pid)
  fault_session "$QB_TMP" "sleep 300"
  for _ in $(seq 30); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  if [ -d "/proc/$pid" ]; then
    qb_fail "a lost terminal at the $screen: the program is still running after 3 s"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  [ "$(ls -A "$dir" | md5sum)" = "$listing" ] ||
    qb_fail "a lost terminal at the $screen: files left behind: $(ls -A "$dir")"
done
qb_finish
