#!/usr/bin/env bash
# Every exit status the programs document, as a user meets it: 0 for a normal
# end (F2, Esc at the selection screen, a send, a data file written, --help,
# --version, --ports), 1 for an error end (no model files, no usable
# terminal, a malformed port table, a refused locale, an output that could
# not be written) with exactly one English line on standard error naming
# what failed, 2 for a wrong option or too many arguments. BOOTDESK and
# LIVEDSK run in a tmux pane of their own, so that an error that went
# unnoticed would start the screen instead of ending; qbmodel runs without
# a terminal.
# Usage: e2e_exit_status.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init exit_status

qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"
mkdir -p "$QB_TMP/bad/quillarbridge"
printf 'LPT1 = file:%s\nLPT2 = nowhere:at-all\n' "$QB_TMP/lpt1.prn" >"$QB_TMP/bad/quillarbridge/ports"
bad_table="XDG_CONFIG_HOME=$QB_TMP/bad"

# A locale whose character set cannot show Chinese, made in a folder of the run.
latin=""
mkdir -p "$QB_TMP/locales"
if localedef -i en_US -f ISO-8859-1 "$QB_TMP/locales/en_US.ISO-8859-1" >/dev/null 2>&1; then
  latin="LOCPATH=$QB_TMP/locales LC_ALL=en_US.ISO-8859-1"
else
  echo "note: localedef cannot make an ISO-8859-1 locale; the refused-locale cases are skipped"
fi

# A fresh folder with the program's samples ("none" for an empty one), the
# model remembered or not.
folder() {
  local program=$1 models=$2 remember=$3 dir="$QB_TMP/run"
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$models" = samples ]; then
    case $program in
      bootdesk) cp "$examples/QB2480C.STA" "$examples/QB2480Q.STA" "$dir/" ;;
      livedsk) cp "$examples/QB6100C.STE" "$examples/QB6100Q.STE" "$dir/" ;;
    esac
  fi
  if [ "$remember" = remember ]; then
    local model=QB2480C.STA
    [ "$program" = livedsk ] && model=QB6100C.STE
    head -c 16 < <(printf '%s' "$model"; head -c 16 /dev/zero) >"$dir/${program^^}.DEF"
  fi
  echo "$dir"
}

# Sends the keys of a case: "=TEXT" waits for the text, "+TEXT" types it, any
# other word is a tmux key name.
drive() {
  for k in "$@"; do
    case $k in
      =*) qb_wait_for "${k#=}" ;;
      +*) qb_keys -l "${k#+}" ;;
      *) qb_keys "$k"; sleep 0.2 ;;
    esac
  done
}

# Waits until the pane shows "status=N" and prints N ("timeout" after 10 s).
pane_status() {
  for _ in $(seq 100); do
    local s
    s=$(qb_capture | grep -o 'status=[0-9]*' | head -1 || true)
    [ -n "$s" ] && { echo "${s#status=}"; return 0; }
    sleep 0.1
  done
  echo timeout
}

# Checks standard error of an end: empty for 0, one English line naming the
# program and holding the text for 1, lines holding the text for 2.
check_stderr() {
  local what=$1 program=$2 status=$3 text=$4 err=$5
  case $status in
    0) [ ! -s "$err" ] || qb_fail "$what: standard error is not empty: $(cat "$err")" ;;
    1)
      [ "$(wc -l <"$err")" = 1 ] || qb_fail "$what: not exactly one line on standard error: $(cat "$err")"
      LC_ALL=C grep -q '[^ -~]' "$err" && qb_fail "$what: the standard error line is not plain English: $(cat "$err")"
      grep -q "^$program: .*$text" "$err" || qb_fail "$what: standard error does not say '$text': $(cat "$err")"
      ;;
    2) grep -q "^$program: .*$text" "$err" || qb_fail "$what: standard error does not say '$text': $(cat "$err")" ;;
  esac
  return 0
}

# One case of a screen program in a fresh pane: the folder, the environment
# and arguments, the keys, then the status and standard error.
# Usage: screen_case LABEL PROGRAM STATUS TEXT MODELS REMEMBER "ENV" "ARGS" KEY...
screen_case() {
  local label=$1 program=$2 status=$3 text=$4 models=$5 remember=$6 env=$7 args=$8
  shift 8
  local what="$program${args:+ $args} ($label)" dir err="$QB_TMP/err"
  local failures=$QB_FAILURES
  dir=$(folder "$program" "$models" "$remember")
  rm -f "$err"
  qb_start "$dir" 80 25 "env $env '$bin/$program' $args 2>'$err'"
  drive "$@"
  local got
  got=$(pane_status)
  [ "$got" = "$status" ] || qb_fail "$what: status $got, expected $status"
  check_stderr "$what" "$program" "$status" "$text" "$err"
  [ "$QB_FAILURES" = "$failures" ] && echo "ok: $what: status $got"
  return 0
}

for program in bootdesk livedsk; do
  printer=QB-2480K
  [ "$program" = livedsk ] && printer=QB-6100
  # ---- 0: the normal ends ----
  screen_case "F2, Y" "$program" 0 "" samples remember "" "" "=缺省" F2 "=吗 ?" y
  screen_case "Esc at the selection screen" "$program" 0 "" samples none "" "" "=$printer" Escape
  screen_case "a send" "$program" 0 "" samples remember "" "" "=缺省" F1 "=吗 ?" y
  screen_case "help" "$program" 0 "" samples none "" "--help"
  screen_case "help" "$program" 0 "" samples none "" "-h"
  screen_case "version" "$program" 0 "" samples none "" "--version"
  screen_case "port states" "$program" 0 "" samples none "" "--ports"
  # ---- 1: the error ends, each with its line ----
  screen_case "no model files" "$program" 1 "no model files" none none "" ""
  screen_case "a full disk" "$program" 1 "standard output" samples none "" "--help >/dev/full"
  screen_case "a full disk" "$program" 1 "standard output" samples none "" "--version >/dev/full"
  screen_case "no usable terminal" "$program" 1 "the terminal cannot be driven" samples remember "TERM=dumb" ""
  screen_case "a malformed port table" "$program" 1 "ports:2: unknown target" samples remember "$bad_table" ""
  screen_case "a malformed port table" "$program" 1 "ports:2: unknown target" samples remember "$bad_table" "--ports"
  [ -n "$latin" ] && screen_case "a refused locale" "$program" 1 "cannot show Chinese" samples remember "$latin" ""
  # ---- 2: wrong usage ----
  screen_case "a wrong option" "$program" 2 "unknown option '--frobnicate'" samples remember "" "--frobnicate"
  screen_case "a wrong option" "$program" 2 "unknown option 'a'" samples remember "" "a"
  screen_case "too many arguments" "$program" 2 "too many arguments" samples remember "" "a b"
  screen_case "too many arguments" "$program" 2 "too many arguments" samples remember "" "--help --version"
done

# LIVEDSK's data file written: F4 to the file, F1, Y, a subdirectory and a name.
screen_case "a data file written" livedsk 0 "" samples remember "" "" "=缺省" F4 "=文件" F1 "=吗" y "=子目录" +OUT Enter \
  "=文件名" +ABC Enter
[ -f "$QB_TMP/run/OUT/ABC._PR" ] || qb_fail "livedsk data file: OUT/ABC._PR was not written"

# ---- qbmodel, without a terminal ----
# One qbmodel case in the run's folder: the status, and standard error
# holding the text (a grep pattern) or, for 0, empty.
# Usage: tool_case STATUS TEXT "ARGS" [STANDARD_OUTPUT]
tool_case() {
  local status=$1 text=$2 args=$3 err="$QB_TMP/err" got failures=$QB_FAILURES
  local what="qbmodel $args${4:+ >$4}"
  set +e
  (cd "$QB_TMP" && eval "'$bin/qbmodel' $args" 2>"$err" >"${4:-/dev/null}")
  got=$?
  set -e
  [ "$got" = "$status" ] || qb_fail "$what: status $got, expected $status"
  if [ "$status" = 0 ]; then
    check_stderr "$what" qbmodel 0 "" "$err"
  else
    grep -q "$text" "$err" || qb_fail "$what: standard error does not say '$text': $(cat "$err")"
  fi
  [ "$QB_FAILURES" = "$failures" ] && echo "ok: $what: status $got"
  return 0
}
cp "$examples/QB2480Q.STA" "$QB_TMP/Q.STA"
tool_case 0 "" "show Q.STA"
tool_case 0 "" "check Q.STA"
tool_case 0 "" "stream Q.STA --hex"
tool_case 0 "" "--help"
tool_case 0 "" "--version"
tool_case 1 "^qbmodel: MISSING.STA: cannot read" "show MISSING.STA"
tool_case 1 "^qbmodel: standard output: " "show Q.STA" /dev/full
tool_case 1 "^qbmodel: standard output: " "dump Q.STA" /dev/full
tool_case 1 "^qbmodel: standard output: " "stream Q.STA --hex" /dev/full
tool_case 1 "^qbmodel: standard output: " "check Q.STA" /dev/full
tool_case 1 "^qbmodel: standard output: " "--help" /dev/full
tool_case 1 "^qbmodel: Q.STA: no item 'nothing'" "set Q.STA nothing=1"
tool_case 2 "^qbmodel: unknown option --frobnicate" "show Q.STA --frobnicate"
tool_case 2 "^qbmodel: unknown command frobnicate" "frobnicate"
tool_case 2 "^qbmodel: show takes one FILE" "show Q.STA Q.STA"
tool_case 2 "^usage: qbmodel" ""
qb_finish
