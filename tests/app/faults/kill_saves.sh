#!/usr/bin/env bash
# SIGKILL at random moments of model-file and selection-file saves of the real
# programs: the file is always the whole old one or the whole new one, and no
# temporary file of a save survives the next start. The syscalls of a save
# (fsync, rename) are slowed down with strace, where it exists, so that the
# kills land inside the save as well as before and after it.
# Usage: kill_saves.sh BIN_DIR EXAMPLES_DIR [RUNS]   (FAULT_SEED picks the moments)
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
runs=${3:-${QB_FAULT_RUNS:-20}}
RANDOM=${FAULT_SEED:-4242}
here=$(dirname "$0")
. "$here/../../support/tmux_lib.sh"
. "$here/faults_lib.sh"
qb_init kill
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"

slow=""
if command -v strace >/dev/null && strace -f -o /dev/null -e trace=none true 2>/dev/null; then
  slow="strace -f -o /dev/null -e trace=fsync,rename -e inject=fsync:delay_enter=120000 -e inject=rename:delay_enter=80000:delay_exit=80000"
else
  echo "strace is not usable: the kills land less often inside a save"
fi

# One scenario: program, model files, the remembered model, the keys that
# lead to the save (the last one starts it), the file that is saved.
scenario() {
  case $1 in
    0) PROGRAM_NAME=bootdesk FILES="QB2480C.STA QB2480Q.STA QB2480G.GAP" START=QB2480C.STA
       WAIT="缺省" KEYS="Enter Down Enter F1 ?y" SAVED=QB2480C.STA ;;
    1) PROGRAM_NAME=livedsk FILES="QB6100C.STE QB6100Q.STE QB820A.STE" START=QB6100Q.STE
       WAIT="缺省" KEYS="Enter Down Enter F1 ?y" SAVED=QB6100Q.STE ;;
    2) PROGRAM_NAME=bootdesk FILES="QB2480C.STA QB2480Q.STA QB2480G.GAP" START=QB2480Q.STA
       WAIT="缺省" KEYS="F10 =选择打印机模式 Left Enter" SAVED=BOOTDESK.DEF ;;
    3) PROGRAM_NAME=livedsk FILES="QB6100C.STE QB6100Q.STE QB820A.STE" START=QB6100Q.STE
       WAIT="缺省" KEYS="F10 =选择打印机模式 Left Enter" SAVED=LIVEDSK.DEF ;;
  esac
}

# Prepares the scenario's folder and drives the program up to the last key,
# which it sends; the program is then inside or near the save.
drive() {
  scenario "$1"
  dir=$(fault_folder "s$1" "$examples" $FILES)
  fault_selection "$dir/${PROGRAM_NAME^^}.DEF" "$START"
  cp "$dir/$SAVED" "$QB_TMP/old"
  fault_session "$dir" "$slow '$bin/$PROGRAM_NAME'; printf 'status=%d' \$?; sleep 300"
  qb_wait_for "$WAIT"
  for k in $KEYS; do
    case $k in
      =*) qb_wait_for "${k#=}" ;;
      \?*) qb_wait_for "吗 ?"; qb_keys "${k#\?}" ;;
      *) qb_keys "$k"; sleep 0.2 ;;
    esac
  done
}

# The whole new file of each scenario, from a run that is not killed.
for s in 0 1 2 3; do
  drive "$s"
  for _ in $(seq 100); do cmp -s "$dir/$SAVED" "$QB_TMP/old" || break; sleep 0.1; done
  sleep 0.5
  cp "$dir/$SAVED" "$QB_TMP/new$s"
  cmp -s "$QB_TMP/old" "$QB_TMP/new$s" && { echo "scenario $s saves nothing new"; exit 1; }
done

inside=0 old=0 new=0
for i in $(seq "$runs"); do
  s=$((i % 4))
  drive "$s"
  sleep "0.$(printf '%03d' "$(fault_random 450)")"
  pid=$(fault_pid)
  [ -n "$pid" ] && kill -KILL "$pid"
  fault_status >/dev/null
  if cmp -s "$dir/$SAVED" "$QB_TMP/old"; then
    old=$((old + 1))
  elif cmp -s "$dir/$SAVED" "$QB_TMP/new$s"; then
    new=$((new + 1))
  else
    qb_fail "run $i (scenario $s): $SAVED is neither the old nor the new file"
  fi
  ls -A "$dir" | grep -q '^\.qb-save-' && inside=$((inside + 1))
  # The next start removes what the killed save left behind.
  fault_session "$dir" "'$bin/$PROGRAM_NAME'; printf 'status=%d' \$?; sleep 300"
  qb_wait_for "接口"
  left=$(ls -A "$dir" | grep '^\.qb-save-' || true)
  [ -z "$left" ] || qb_fail "run $i (scenario $s): $left survived the next start"
done
echo "$runs kills: $old left the old file, $new the new one, $inside inside a save (a temporary left)"
qb_finish
