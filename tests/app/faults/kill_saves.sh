#!/usr/bin/env bash
# SIGKILL at random moments of model-file and selection-file saves of the real
# programs: the file is always the whole old one or the whole new one, and no
# temporary file of a save survives the next start. Every third kill is a
# SIGTERM instead, after which no temporary file is left even before the next
# start; and SIGTERM while livedsk writes a data file (in the folder or in a
# subdirectory) leaves the whole file or none, and no temporary file. What a
# SIGKILL leaves in a data file's subdirectory goes at the next start too,
# but never what lies deeper or behind a link. The syscalls of a save (fsync,
# rename) are slowed down with strace, where it exists, so that the signals
# land inside the save as well as before and after it.
# Usage: kill_saves.sh BIN_DIR EXAMPLES_DIR [RUNS]   (FAULT_SEED picks the moments)
set -euo pipefail
runs=${3:-${QB_FAULT_RUNS:-20}}
RANDOM=${FAULT_SEED:-4242}
. "$(dirname "$0")/faults_lib.sh"
fault_init kill "$1" "$2"
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"

slow=""
if command -v strace >/dev/null && strace -f -o /dev/null -e trace=none true 2>/dev/null; then
  slow="strace -f -o /dev/null -e trace=fsync,rename -e inject=fsync:delay_enter=250000 -e inject=rename:delay_enter=150000:delay_exit=150000"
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
    4) PROGRAM_NAME=livedsk FILES="QB6100C.STE QB6100Q.STE QB820A.STE" START=QB6100Q.STE
       WAIT="缺省" KEYS="Enter Down Enter F4 =文件 F1 ?y =子目录 Enter =文件名 D A T A Enter" SAVED=DATA._PR ;;
    5) PROGRAM_NAME=livedsk FILES="QB6100C.STE QB6100Q.STE QB820A.STE" START=QB6100Q.STE
       WAIT="缺省" KEYS="Enter Down Enter F4 =文件 F1 ?y =子目录 O U T Enter =文件名 D A T A Enter" SAVED=OUT/DATA._PR ;;
  esac
}

# Prepares the scenario's folder and drives the program up to the last key,
# which it sends; the program is then inside or near the save. Sets pid to the
# program's process id, found before the last key so that the signal follows
# it closely.
drive() {
  scenario "$1"
  dir=$(fault_folder "s$1" "$examples" $FILES)
  fault_selection "$dir/${PROGRAM_NAME^^}.DEF" "$START"
  rm -f "$QB_TMP/old"
  [ ! -e "$dir/$SAVED" ] || cp "$dir/$SAVED" "$QB_TMP/old"
  fault_session "$dir" "$slow '$bin/$PROGRAM_NAME'; printf 'status=%d' \$?; sleep 300"
  qb_wait_for "$WAIT"
  local last=${KEYS##* }
  for k in $KEYS; do
    [ "$k" = "$last" ] && pid=$(fault_pid)
    case $k in
      =*) qb_wait_for "${k#=}" ;;
      \?*) qb_wait_for "吗 ?"; qb_keys "${k#\?}" ;;
      *) qb_keys "$k"; sleep 0.2 ;;
    esac
  done
}

# The same file as it was before (empty when there was none) or as a run that
# is not killed leaves it; "none" when it does not exist.
same_as() {
  if [ ! -e "$2" ]; then [ ! -e "$1" ]; else cmp -s "$1" "$2"; fi
}

# The temporary files of saves in the folder and two levels below it.
temporaries() {
  find "$dir" -maxdepth 3 -name '.qb-save-*' -printf '%P\n'
}

# The whole new file of each scenario, from a run that is not killed.
for s in 0 1 2 3 4 5; do
  drive "$s"
  for _ in $(seq 100); do same_as "$dir/$SAVED" "$QB_TMP/old" || break; sleep 0.1; done
  sleep 0.5
  cp "$dir/$SAVED" "$QB_TMP/new$s"
  same_as "$QB_TMP/new$s" "$QB_TMP/old" && { echo "scenario $s saves nothing new"; exit 1; }
done

inside=0 old=0 new=0
for i in $(seq "$runs"); do
  s=$((i % 6))
  sig=KILL
  [ "$s" = 4 ] || [ $((i % 3)) = 0 ] && sig=TERM
  # The data file in a subdirectory: a SIGKILL and a SIGTERM in turn.
  [ "$s" = 5 ] && { [ $((i / 6 % 2)) = 1 ] && sig=TERM || sig=KILL; }
  drive "$s"
  sleep "0.$(printf '%03d' $((RANDOM % 800)))"
  # The program may have ended by itself already.
  if [ -n "$pid" ]; then kill -"$sig" "$pid" 2>/dev/null || true; fi
  status=$(fault_status)
  if same_as "$dir/$SAVED" "$QB_TMP/old"; then
    old=$((old + 1))
  elif same_as "$dir/$SAVED" "$QB_TMP/new$s"; then
    new=$((new + 1))
  else
    qb_fail "run $i (scenario $s, SIG$sig): $SAVED is neither the old nor the new file"
  fi
  if [ -n "$(temporaries)" ]; then
    inside=$((inside + 1))
    [ "$sig" = KILL ] || qb_fail "run $i (scenario $s): a temporary file is left after SIGTERM"
  fi
  [ "$sig" = KILL ] || [ "$status" = 143 ] || [ "$status" = 0 ] ||
    qb_fail "run $i (scenario $s): status $status after SIGTERM"
  # The next start removes what the killed save left behind.
  fault_session "$dir" "'$bin/$PROGRAM_NAME'; printf 'status=%d' \$?; sleep 300"
  qb_wait_for "接口"
  left=$(temporaries)
  [ -z "$left" ] || qb_fail "run $i (scenario $s): $left survived the next start"
done
# The same sweep for certain: temporaries a SIGKILL left in the folder and in
# a subdirectory go, one deeper or behind a link to another folder stays.
dir=$(fault_folder sweep "$examples" QB6100C.STE)
fault_selection "$dir/LIVEDSK.DEF" QB6100C.STE
mkdir -p "$dir/OUT/DEEP" "$QB_TMP/elsewhere"
ln -s "$QB_TMP/elsewhere" "$dir/LINK"
for f in "$dir/.qb-save-Top001" "$dir/OUT/.qb-save-Sub001" "$dir/OUT/DEEP/.qb-save-Deep01" \
         "$QB_TMP/elsewhere/.qb-save-Link01"; do echo stale >"$f"; done
PROGRAM_NAME=livedsk
fault_session "$dir" "'$bin/livedsk'; printf 'status=%d' \$?; sleep 300"
qb_wait_for "接口"
[ "$(temporaries)" = "OUT/DEEP/.qb-save-Deep01" ] || qb_fail "the start left: $(temporaries)"
[ -e "$QB_TMP/elsewhere/.qb-save-Link01" ] || qb_fail "the start swept through a link"

echo "$runs kills: $old left the old file, $new the new one, $inside inside a save (a temporary left)"
qb_finish
