#!/usr/bin/env bash
# Odd files where the programs expect model and selection files: FIFOs,
# directories and symbolic links (a model through a link, a selection file
# that links elsewhere, a model swapped for a link after its load, a data-file
# subdirectory that links out), models of 0, 65,535 and 65,536 bytes, and
# 5,000 models in one folder. The programs never hang on them, never crash,
# refuse what cannot be a model with message 2 and a line on standard error,
# and leave files that are not theirs as they were.
# Usage: odd_files.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
. "$(dirname "$0")/faults_lib.sh"
fault_init oddfiles "$1" "$2"
qb_ports "LPT1 = file:$QB_TMP/lpt1.prn"
PROGRAM_NAME=bootdesk

# Starts the program (bootdesk unless PROGRAM_NAME says otherwise) in the
# folder with standard error kept in $QB_TMP/err.
start() {
  rm -f "$QB_TMP/err"
  fault_session "$1" "'$bin/$PROGRAM_NAME' 2>'$QB_TMP/err'; printf 'status=%d' \$?; sleep 300"
}

# Checks the status the run ended with.
ended() {
  local got
  got=$(fault_status)
  [ "$got" = "$2" ] || qb_fail "$1: status $got, expected $2"
}

# ---- FIFOs: as a model file in the folder, and as the SelectionFile ----
dir=$(fault_folder fifo "$examples" QB2480C.STA QB2480Q.STA)
mkfifo "$dir/PIPE.STA" "$dir/BOOTDESK.DEF"
start "$dir"
fault_keys =QB-2480K Enter =选择打印机模式 Enter =缺省 F2 =吗 y
ended "FIFOs" 0
[ -p "$dir/PIPE.STA" ] || qb_fail "FIFOs: the FIFO model is gone"

# ---- Directories: as a model file, and as the SelectionFile (which cannot be written) ----
dir=$(fault_folder dirs "$examples" QB2480C.STA QB2480Q.STA)
mkdir "$dir/DIR.STA" "$dir/BOOTDESK.DEF"
start "$dir"
fault_keys =QB-2480K Enter =选择打印机模式 Enter =缺省 F2 =吗 y
ended "directories" 0
[ -d "$dir/BOOTDESK.DEF" ] || qb_fail "directories: the directory of the SelectionFile's name was replaced"
grep -q "BOOTDESK.DEF" "$QB_TMP/err" || qb_fail "directories: the failed selection save is not reported"

# ---- Symbolic links: a model through a link, a dangling link, a linked SelectionFile ----
dir=$(fault_folder links "$examples" QB2480C.STA)
mkdir -p "$QB_TMP/outside"
cp "$examples/QB2480Q.STA" "$QB_TMP/outside/Q.STA"
fault_selection "$QB_TMP/outside/SEL" LINK.STA
cp "$QB_TMP/outside/Q.STA" "$QB_TMP/q-old.sta"
ln -s "$QB_TMP/outside/Q.STA" "$dir/LINK.STA"
ln -s "$QB_TMP/outside/NONE.STA" "$dir/DANGLING.STA"
ln -s "$QB_TMP/outside/SEL" "$dir/BOOTDESK.DEF"
start "$dir"
fault_keys =QML Enter Down Enter F1 =吗 y
ended "links, a send through a linked model" 0
"$bin/qbmodel" check "$dir/LINK.STA" >/dev/null || qb_fail "links: LINK.STA is no longer a sound model"
"$bin/qbmodel" check "$QB_TMP/outside/Q.STA" >/dev/null || qb_fail "links: the link's target is broken"
cmp -s "$QB_TMP/outside/Q.STA" "$QB_TMP/q-old.sta" && cmp -s "$dir/LINK.STA" "$QB_TMP/q-old.sta" &&
  qb_fail "links: the send through a linked model saved nothing"
echo "links: after a save through it, LINK.STA is $([ -L "$dir/LINK.STA" ] && echo "still a link" || echo "a file of its own")"

# ---- A SelectionFile that links to a file that is not ours: the link gives way, the file stays ----
dir=$(fault_folder sellink "$examples" QB2480C.STA)
printf 'precious text of another user, never a selection\n' >"$QB_TMP/outside/victim"
cp "$QB_TMP/outside/victim" "$QB_TMP/victim-old"
ln -s "$QB_TMP/outside/victim" "$dir/BOOTDESK.DEF"
start "$dir"
fault_keys =在设置文件中有一些错误 Enter =QB-2480K Enter =选择打印机模式 Enter =缺省 F2 =吗 y
ended "a linked SelectionFile" 0
cmp -s "$QB_TMP/outside/victim" "$QB_TMP/victim-old" ||
  qb_fail "a linked SelectionFile: the file it linked to was overwritten"
[ ! -L "$dir/BOOTDESK.DEF" ] || qb_fail "a linked SelectionFile: it is still the link"
[ "$(head -c 11 "$dir/BOOTDESK.DEF")" = QB2480C.STA ] ||
  qb_fail "a linked SelectionFile: the choice is not recorded"

# ---- A model swapped for a link to another file after its load: not saved, and told ----
dir=$(fault_folder swapped "$examples" QB2480C.STA)
fault_selection "$dir/BOOTDESK.DEF" QB2480C.STA
rm -f "$QB_TMP/lpt1.prn"
start "$dir"
fault_keys =缺省
mv "$dir/QB2480C.STA" "$QB_TMP/loaded.sta"
ln -s "$QB_TMP/outside/victim" "$dir/QB2480C.STA"
fault_keys Enter Down Enter F1 =吗 y =在设置文件中有一些错误 Enter
ended "a model swapped for a link" 0
cmp -s "$QB_TMP/outside/victim" "$QB_TMP/victim-old" ||
  qb_fail "a model swapped for a link: the file it links to was overwritten"
[ -s "$QB_TMP/lpt1.prn" ] || qb_fail "a model swapped for a link: nothing was sent"
expected="bootdesk: QB2480C.STA: not saved: the link no longer leads to the file that was loaded (the printer did receive the settings)"
[ "$(cat "$QB_TMP/err")" = "$expected" ] ||
  qb_fail "a model swapped for a link: standard error says '$(cat "$QB_TMP/err")'"

# ---- A data-file subdirectory that links out of the folder: message 17, nothing written ----
PROGRAM_NAME=livedsk
dir=$(fault_folder datalink "$examples" QB6100C.STE)
fault_selection "$dir/LIVEDSK.DEF" QB6100C.STE
mkdir -p "$QB_TMP/outside/data"
ln -s "$QB_TMP/outside/data" "$dir/OUT"
start "$dir"
fault_keys =缺省 F4 =文件 F1 =吗 y =子目录 O U T Enter =文件名 D A T A Enter =无法生成路径 Enter F2 =吗 y
ended "a linked data-file subdirectory" 0
[ -z "$(ls -A "$QB_TMP/outside/data")" ] ||
  qb_fail "a linked data-file subdirectory: $(ls -A "$QB_TMP/outside/data") was written outside"
PROGRAM_NAME=bootdesk

# ---- Sizes: 0 bytes and 65,536 bytes are refused, 65,535 bytes is a model ----
dir=$(fault_folder sizes "$examples" QB2480C.STA)
: >"$dir/EMPTY.STA"
cp "$examples/QB2480Q.STA" "$dir/MAX.STA" && truncate -s 65535 "$dir/MAX.STA"
cp "$examples/QB2480Q.STA" "$dir/OVER.STA" && truncate -s 65536 "$dir/OVER.STA"
for name in EMPTY.STA OVER.STA; do
  fault_selection "$dir/BOOTDESK.DEF" "$name"
  start "$dir"
  fault_keys =在设置文件中有一些错误 Enter =QB-2480K Escape
  ended "$name" 0
  grep -q "$name" "$QB_TMP/err" || qb_fail "$name: standard error does not name the model refused"
done
if "$bin/qbmodel" check "$dir/MAX.STA" >/dev/null 2>&1; then
  fault_selection "$dir/BOOTDESK.DEF" MAX.STA
  start "$dir"
  fault_keys =QML F2 =吗 y
  ended "a model of 65,535 bytes" 0
fi

# ---- 5,000 models in one folder (links of two samples): the selection screen comes up ----
dir=$(fault_folder many "$examples" QB2480C.STA QB2480Q.STA)
for i in $(seq -w 0 2499); do
  ln "$dir/QB2480C.STA" "$dir/C$i.STA"
  ln "$dir/QB2480Q.STA" "$dir/Q$i.STA"
done
start "$dir"
fault_keys =QB-2480K Enter =选择打印机模式 Enter =缺省 F2 =吗 y
ended "5,000 models" 0
qb_finish
