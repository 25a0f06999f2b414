#!/usr/bin/env bash
# A short monkey on the real programs in a real terminal: random keys and
# window resizes in tmux, run after run. Each run must end without a crash
# (status 0, or 143 for the SIGTERM that ends a run still going when its keys
# are used up), with the terminal restored: the pane back from the alternate
# screen and stty -a as it was before.
# Usage: tmux_monkey.sh BIN_DIR EXAMPLES_DIR   (QB_MONKEY_SEED, QB_TMUX_KEYS)
set -euo pipefail
. "$(dirname "$0")/../faults/faults_lib.sh"
fault_init monkey "$1" "$2"
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"
RANDOM=${QB_MONKEY_SEED:-20261223}
total=${QB_TMUX_KEYS:-400}

keys=(Up Down Left Right PPage NPage Enter Enter Enter Escape F1 F2 F3 F4 F5 F6 F7 F8 F9 F10
  y y y n Y N a q z 0 5 9 C-c M-1 M-2 M-0 BSpace Tab Home End)

# Ends the run in progress: checks its status and the terminal it left.
finish_run() {
  local what=$1 allowed=$2 got
  got=$(fault_status)
  case " $allowed " in
    *" $got "*) ;;
    *) qb_fail "$what: status $got (allowed: $allowed); keys: ${sent[*]: -20}" ;;
  esac
  sleep 0.2
  [ "$(tmux -L "$QB_SOCKET" display-message -p -t "$(qb_target)" '#{alternate_on}')" = 0 ] ||
    qb_fail "$what: the pane is still on the alternate screen"
  # The size may differ after resizes; every mode must be as before.
  diff <(sed 's/rows [0-9]*; columns [0-9]*;//' "$QB_TMP/before") \
    <(sed 's/rows [0-9]*; columns [0-9]*;//' "$QB_TMP/after") >/dev/null ||
    qb_fail "$what: stty -a differs after the run: $(diff "$QB_TMP/before" "$QB_TMP/after" | tr '\n' ' ')"
}

used=0 run=0
while [ "$used" -lt "$total" ]; do
  run=$((run + 1))
  PROGRAM_NAME=$([ $((run % 2)) = 1 ] && echo bootdesk || echo livedsk)
  if [ "$PROGRAM_NAME" = bootdesk ]; then files="QB2480C.STA QB2480Q.STA QB2480G.GAP"; else files="QB6100C.STE QB6100Q.STE QB820A.STE QB820B.STE"; fi
  dir=$(fault_folder "run$run" "$examples" $files)
  rm -f "$QB_TMP/before" "$QB_TMP/after"
  fault_session "$dir" "stty -a >'$QB_TMP/before'; '$bin/$PROGRAM_NAME'; s=\$?; stty -a >'$QB_TMP/after'; printf 'status=%d' \$s; sleep 300"
  qb_wait_for "接口"
  sent=()
  for _ in $(seq 120); do
    [ "$used" -lt "$total" ] || break
    [ -n "$(fault_pid)" ] || break
    if [ $((RANDOM % 15)) = 0 ]; then
      tmux -L "$QB_SOCKET" resize-window -t "$(qb_target)" -x $((60 + RANDOM % 61)) -y $((18 + RANDOM % 23)) 2>/dev/null || true
      sent+=(resize)
    else
      k=${keys[$((RANDOM % ${#keys[@]}))]}
      qb_keys "$k"
      sent+=("$k")
    fi
    used=$((used + 1))
    sleep 0.03
  done
  sleep 0.3
  pid=$(fault_pid)
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true  # it may have ended meanwhile
    finish_run "run $run ($PROGRAM_NAME), ended by SIGTERM" "143"
  else
    finish_run "run $run ($PROGRAM_NAME)" "0"
  fi
done
echo "$run runs, $used keys and resizes"
qb_finish
