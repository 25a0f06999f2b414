#!/usr/bin/env bash
# Odd terminals and standard streams on the real programs: TERM unset, dumb,
# unknown, or an entry of the user's own whose cursor move or colour cannot
# be formatted (string parameters, malformed forms) gives message 15, a line
# on standard error and status 1 with the terminal untouched, never a crash; standard input from /dev/null, standard output to a
# file and closed streams end with status 1 and a line on standard error,
# never hanging; a closed standard error does not keep the program from running.
# Usage: terminals.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
. "$(dirname "$0")/faults_lib.sh"
fault_init terminals "$1" "$2"
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"

# Terminal entries of the user's own whose cursor move (qb-cup-N) or
# foreground colour (qb-setaf-N) takes a string parameter or is malformed:
# formatting one with numbers as a string would read them as addresses. The
# forms are those that once ended both programs with SIGSEGV at start; a
# correct entry beside them (qb-good) shows that such entries are otherwise read.
mkdir -p "$QB_TMP/terminfo"
forms=('\E[%p1%s;%p2%dH' '\E[%p1%5:s;%p2%dH' '%p1%\234pd%1%%l1%d' '%11%%5s' '%#%%%%#%%s')
odd_terms=()
{
  common='am, cols#80, lines#24, clear=\E[H\E[2J,'
  echo "qb-good|a correct entry, $common colors#8, cup=\E[%i%p1%d;%p2%dH, setaf=\E[3%p1%dm, setab=\E[4%p1%dm,"
  for i in "${!forms[@]}"; do
    echo "qb-cup-$i|cursor move that cannot be formatted, $common cup=${forms[$i]},"
    echo "qb-setaf-$i|colour that cannot be formatted, $common colors#8, cup=\E[%i%p1%d;%p2%dH, setab=\E[4%p1%dm, setaf=${forms[$i]},"
    odd_terms+=("qb-cup-$i" "qb-setaf-$i")
  done
} >"$QB_TMP/odd-terminals.src"
tic -x -o "$QB_TMP/terminfo" "$QB_TMP/odd-terminals.src" 2>/dev/null || qb_fail "tic could not compile the test entries"
[ -f "$QB_TMP/terminfo/q/qb-setaf-3" ] || qb_fail "tic left out a test entry"

for program in bootdesk livedsk; do
  PROGRAM_NAME=$program
  dir=$(fault_folder "$program" "$examples" QB2480C.STA QB6100Q.STE)

  # ---- Standard streams, without a terminal: status 1, a line on stderr, at once ----
  for how in "stdin from /dev/null" "stdout to a file" "stdin closed" "stdout closed" "both to /dev/null"; do
    rm -f "$QB_TMP/err" "$QB_TMP/out"
    set +e
    case $how in
      "stdin from /dev/null") (cd "$dir" && timeout 10 "$bin/$program" </dev/null >"$QB_TMP/out" 2>"$QB_TMP/err") ;;
      "stdout to a file") (cd "$dir" && timeout 10 "$bin/$program" >"$QB_TMP/out" 2>"$QB_TMP/err" </dev/null) ;;
      "stdin closed") (cd "$dir" && timeout 10 "$bin/$program" <&- >"$QB_TMP/out" 2>"$QB_TMP/err") ;;
      "stdout closed") (cd "$dir" && timeout 10 "$bin/$program" >&- 2>"$QB_TMP/err" </dev/null) ;;
      "both to /dev/null") (cd "$dir" && timeout 10 "$bin/$program" </dev/null >/dev/null 2>"$QB_TMP/err") ;;
    esac
    status=$?
    set -e
    [ "$status" = 1 ] || qb_fail "$program, $how: status $status, expected 1 (124 is a hang)"
    [ "$(wc -l <"$QB_TMP/err")" -ge 1 ] && grep -q "$program" "$QB_TMP/err" ||
      qb_fail "$program, $how: no line naming the program on standard error"
  done

  # ---- Odd TERM values in a real terminal: message 15, status 1, terminal untouched ----
  fault_session "$dir" "PS1='$ ' bash --norc --noprofile -i"
  qb_wait_for '$'
  for term in unset dumb qb-no-such-terminal "${odd_terms[@]}"; do
    if [ "$term" = unset ]; then setting="env -u TERM"; else setting="env TERMINFO=$QB_TMP/terminfo TERM=$term"; fi
    qb_keys "clear; stty -a >'$QB_TMP/before'; $setting '$bin/$program' 2>'$QB_TMP/err'; echo status=\$?; stty -a >'$QB_TMP/after'" Enter
    got=$(fault_status)
    sleep 0.3
    [ "$got" = 1 ] || qb_fail "$program, TERM $term: status $got, expected 1"
    diff "$QB_TMP/before" "$QB_TMP/after" >/dev/null || qb_fail "$program, TERM $term: stty -a changed"
    qb_capture | grep -q '^status=1' ||
      qb_fail "$program, TERM $term: message 15 does not end with a line end (the shell prompt follows it on its line)"
    qb_capture | grep -qF "ANSI.SYS" || qb_fail "$program, TERM $term: message 15 is not shown"
    grep -q "$program" "$QB_TMP/err" || qb_fail "$program, TERM $term: no line on standard error"
  done

  # ---- The correct entry of the same folder drives the screen ----
  fault_selection "$dir/${program^^}.DEF" "$([ $program = bootdesk ] && echo QB2480C.STA || echo QB6100Q.STE)"
  qb_keys "clear; TERMINFO=$QB_TMP/terminfo TERM=qb-good '$bin/$program' 2>'$QB_TMP/err'; echo status=\$?" Enter
  qb_wait_for "缺省"
  qb_keys F2
  qb_wait_for "吗 ?"
  qb_keys y
  got=$(fault_status)
  [ "$got" = 0 ] || qb_fail "$program, TERM qb-good: status $got, expected 0"

  # ---- Standard input not the terminal while standard output is: status 1, terminal untouched ----
  for how in "</dev/null" "<&-"; do
    qb_keys "clear; stty -a >'$QB_TMP/before'; timeout 10 '$bin/$program' $how 2>'$QB_TMP/err'; echo status=\$?; stty -a >'$QB_TMP/after'" Enter
    got=$(fault_status)
    sleep 0.3
    [ "$got" = 1 ] || qb_fail "$program, standard input $how in a terminal: status $got, expected 1 (124 is a hang)"
    diff "$QB_TMP/before" "$QB_TMP/after" >/dev/null || qb_fail "$program, standard input $how: stty -a changed"
    grep -q "$program" "$QB_TMP/err" || qb_fail "$program, standard input $how: no line on standard error"
  done

  # ---- A closed standard error does not stop a run in a terminal ----
  fault_selection "$dir/${program^^}.DEF" "$([ $program = bootdesk ] && echo QB2480C.STA || echo QB6100Q.STE)"
  qb_keys "clear; '$bin/$program' 2>&-; echo status=\$?" Enter
  qb_wait_for "缺省"
  qb_keys F2
  qb_wait_for "吗 ?"
  qb_keys y
  got=$(fault_status)
  [ "$got" = 0 ] || qb_fail "$program, standard error closed: status $got, expected 0"
done
qb_finish
