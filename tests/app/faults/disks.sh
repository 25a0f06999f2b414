#!/usr/bin/env bash
# Saves and data files where the disk refuses them, on the real programs:
# a full disk (a small tmpfs, mounted when run as root) and a read-only folder
# (the programs run as an unprivileged user). A refused model save is told
# with message 2 and a line on standard error, and leaves the old file byte
# for byte; a refused selection save keeps the old SelectionFile; a data file
# that cannot be written whole is a failed send (message 6) and leaves no
# file; a capture file that a failed send appended to is cut back to its old
# length; no temporary file stays.
# Usage: disks.sh BIN_DIR EXAMPLES_DIR   (exit 77 when neither part can run)
set -euo pipefail
. "$(dirname "$0")/faults_lib.sh"
fault_init disks "$1" "$2"
chmod 755 "$QB_TMP"
mkdir -m 777 "$QB_TMP/cap"
qb_ports "LPT1 = file:$QB_TMP/cap/lpt1.prn"
chmod -R a+rX "$QB_TMP/config"
ran=0
mounted=""
# The panes go first: a folder that is some pane's current directory cannot be unmounted.
unmount() {
  tmux -L "$QB_SOCKET" kill-server 2>/dev/null || true
  if [ -n "$mounted" ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do umount "$mounted" 2>/dev/null && break; sleep 0.2; done
  fi
  qb_cleanup
}
trap unmount EXIT

# Starts a program in the folder, as the given user prefix (may be empty).
run_in() {
  local dir=$1 as=$2 program=$3
  rm -f "$QB_TMP/cap/err"
  fault_session "$dir" "$as '$bin/$program' 2>'$QB_TMP/cap/err'; printf 'status=%d' \$?; sleep 300"
}

# Checks that the folder holds exactly the files it held before (same bytes) and no temporary.
check_unchanged() {
  local what=$1 dir=$2 saved=$3
  diff -r "$saved" "$dir" >/dev/null || qb_fail "$what: the folder changed: $(diff -rq "$saved" "$dir" | head -3)"
  ! ls -A "$dir" | grep -q '^\.qb-save-' || qb_fail "$what: a temporary file is left"
}

# The three refusals in one folder, by the program named: model save, selection save, data file.
# The refused model save names the file and the reason on standard error.
# Usage: refusals WHAT DIR AS REASON
refusals() {
  local what=$1 dir=$2 as=$3 reason=$4 saved="$QB_TMP/saved-$1"

  # Model save: change a value, send; message 2, then the end; the model as it was.
  rm -rf "$saved" "$QB_TMP/cap/lpt1.prn" && cp -a "$dir" "$saved"
  run_in "$dir" "$as" bootdesk
  fault_keys =缺省 Enter Down Enter F1 =吗 y =在设置文件中有一些错误 Enter
  [ "$(fault_status)" = 0 ] || qb_fail "$what: bootdesk did not end with status 0 after the refused save"
  [ -s "$QB_TMP/cap/lpt1.prn" ] || qb_fail "$what: the send before the save did not arrive"
  check_unchanged "$what, model save" "$dir" "$saved"
  local told="bootdesk: QB2480C.STA: not saved: $reason (the printer did receive the settings)"
  [ "$(cat "$QB_TMP/cap/err")" = "$told" ] ||
    qb_fail "$what: standard error says '$(cat "$QB_TMP/cap/err")', not '$told'"

  # Selection save: back to the mode list and choose another mode; the old choice stays.
  run_in "$dir" "$as" bootdesk
  fault_keys =缺省 F10 =选择打印机模式 Left Enter =缺省 F2 =吗 y
  [ "$(fault_status)" = 0 ] || qb_fail "$what: bootdesk did not end with status 0 after the refused selection save"
  check_unchanged "$what, selection save" "$dir" "$saved"

  # Data file: message 6, no file, the settings screen stays; then quit.
  run_in "$dir" "$as" livedsk
  fault_keys =缺省 F4 =文件 F1 =吗 y =子目录 Enter =文件名 A Enter =打印机未准备好 Enter =缺省 F2 =吗 y
  [ "$(fault_status)" = 0 ] || qb_fail "$what: livedsk did not end with status 0 after the refused data file"
  check_unchanged "$what, data file" "$dir" "$saved"
}

# A folder of both programs' samples, each program starting on a remembered model.
models_in() {
  cp "$examples"/QB2480C.STA "$examples"/QB2480Q.STA "$examples"/QB6100Q.STE "$1/"
  fault_selection "$1/BOOTDESK.DEF" QB2480C.STA
  fault_selection "$1/LIVEDSK.DEF" QB6100Q.STE
}

# ---- A full disk ----
full="$QB_TMP/full"
mkdir -p "$full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=128k,mode=755 tmpfs "$full" 2>/dev/null; then
  mounted=$full
  models_in "$full"
  # A capture file that ends 96 bytes short of a page: a stream appended to
  # it fills that page and then meets the full disk.
  head -c 4000 /dev/urandom >"$full/capture.prn"
  cp "$full/capture.prn" "$QB_TMP/capture.before"
  dd if=/dev/zero of="$full/FILLER" bs=4k 2>/dev/null || true
  dd if=/dev/zero of="$full/FILLER2" bs=512 2>/dev/null || true
  refusals "full disk" "$full" "${FAULT_AS:-}" "No space left on device"
  # The send fails, and the capture file is cut back to what it held.
  out=$("$bin/qbmodel" send "$examples/QB2480C.STA" --port "file:$full/capture.prn") &&
    qb_fail "full disk: qbmodel send to a capture file succeeded: $out"
  cmp -s "$full/capture.prn" "$QB_TMP/capture.before" ||
    qb_fail "full disk: the capture file keeps $(($(stat -c %s "$full/capture.prn") - 4000)) bytes of a failed send"
  ran=1
else
  echo "skip: a full disk needs root and a tmpfs mount"
fi

# ---- A read-only folder, as an unprivileged user ----
ro="$QB_TMP/ro"
mkdir -p "$ro"
models_in "$ro"
chmod -R a+rX "$ro" && chmod 555 "$ro"
as=""
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups env HOME=$QB_TMP/cap"
elif [ "$(id -u)" != 0 ]; then
  as="env"  # an ordinary user cannot write a folder of mode 555 anyway
fi
if [ -n "$as" ]; then
  refusals "read-only folder" "$ro" "$as" "Permission denied"
  ran=1
else
  echo "skip: a read-only folder needs an unprivileged user (setpriv and nobody)"
fi

[ "$ran" = 1 ] || exit 77
qb_finish
