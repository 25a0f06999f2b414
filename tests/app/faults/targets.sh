#!/usr/bin/env bash
# Printer targets that fail, on the real programs: a port nobody listens on
# (refused), a listener whose queue is full (the connection stalls), a listener
# that resets the connection in the middle of the stream, and a capture file
# whose folder was removed. Each is a failed send: message 6 within the time
# limits, the model file not saved, the settings screen still usable; a paper
# eject (livedsk F5) tells the same message. Targets that are no printer (a
# disk: a loop device over a scratch image; the program's own terminal) are
# refused: a table naming one at the start, qbmodel send, and a name that
# leads to one only by the time of F1 (message 6, nothing written to them).
# Usage: targets.sh BIN_DIR EXAMPLES_DIR   (exit 77 without python3)
set -euo pipefail
. "$(dirname "$0")/faults_lib.sh"
fault_init targets "$1" "$2"
command -v python3 >/dev/null || { echo "skip: python3 is needed for the listeners"; exit 77; }
peers=()
trap 'for p in "${peers[@]}"; do kill "$p" 2>/dev/null || true; done; qb_cleanup' EXIT

# Starts a listener on 127.0.0.1 in the background; prints its port.
# Usage: listener MODE   (closed: bound, never listening; full: a full queue;
#                         reset: reads 8 bytes of each connection, then resets it)
listener() {
  local port_file="$QB_TMP/port-$1"
  python3 - "$1" "$port_file" <<'PY' >/dev/null 2>&1 &
import socket, struct, sys, time
mode, port_file = sys.argv[1], sys.argv[2]
s = socket.socket()
s.bind(("127.0.0.1", 0))
keep = []
if mode == "full":
    s.listen(0)
    # Fill the accept queue so that further connections never complete.
    for _ in range(4):
        c = socket.socket()
        c.setblocking(False)
        try:
            c.connect(s.getsockname())
        except BlockingIOError:
            pass
        keep.append(c)
elif mode == "reset":
    s.listen(8)
open(port_file, "w").write(str(s.getsockname()[1]))
deadline = time.time() + 240
while time.time() < deadline:
    if mode != "reset":
        time.sleep(1)
        continue
    s.settimeout(deadline - time.time())
    try:
        c, _ = s.accept()
    except OSError:
        break
    c.settimeout(5)
    try:
        c.recv(8)
    except OSError:
        pass
    c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    c.close()
PY
  peers+=($!)
  for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  cat "$port_file"
}

# Waits up to $2 seconds for text $1 (a failed send may take the stall limit).
wait_long() {
  for _ in $(seq $(($2 * 10))); do
    qb_capture | grep -qF -- "$1" && { sleep 0.3; return 0; }
    sleep 0.1
  done
  return 1
}

# A send and a paper eject on a failing target: message 6, nothing saved, the
# screen goes on, F2 Y ends with status 0.
# Usage: failing_target WHAT SECONDS [SETUP_COMMAND]   (the port table is written)
failing_target() {
  local what=$1 limit=$2 setup=${3:-true}
  PROGRAM_NAME=bootdesk
  dir=$(fault_folder "$what" "$examples" QB2480C.STA)
  fault_selection "$dir/BOOTDESK.DEF" QB2480C.STA
  cp "$dir/QB2480C.STA" "$QB_TMP/old.sta"
  fault_session "$dir" "'$bin/bootdesk'; printf 'status=%d' \$?; sleep 300"
  fault_keys =缺省 Enter Down Enter
  $setup
  fault_keys F1 =吗 y
  wait_long "打印机未准备好" "$limit" || qb_fail "$what: no message 6 within ${limit}s of the send"
  fault_keys Enter
  qb_capture | grep -qF "打印机未准备好" && qb_fail "$what: message 6 stays after a key"
  cmp -s "$dir/QB2480C.STA" "$QB_TMP/old.sta" || qb_fail "$what: the model file was saved after a failed send"
  fault_keys F2 =吗 y
  [ "$(fault_status)" = 0 ] || qb_fail "$what: bootdesk did not end with status 0"
  ! ls -A "$dir" | grep -q '^\.qb-save-' || qb_fail "$what: a temporary file is left"

  # livedsk's paper eject on the same target.
  PROGRAM_NAME=livedsk
  dir=$(fault_folder "$what-eject" "$examples" QB6100Q.STE)
  fault_selection "$dir/LIVEDSK.DEF" QB6100Q.STE
  fault_session "$dir" "'$bin/livedsk'; printf 'status=%d' \$?; sleep 300"
  fault_keys =缺省
  $setup
  fault_keys F5
  wait_long "打印机未准备好" "$limit" || qb_fail "$what: no message 6 within ${limit}s of the paper eject"
  fault_keys Enter F2 =吗 y
  [ "$(fault_status)" = 0 ] || qb_fail "$what: livedsk did not end with status 0 after the eject"
}

# Refused: a port that is bound but not listening.
qb_ports "LPT1 = socket://127.0.0.1:$(listener closed)"
failing_target refused 5

# Stalled: the listener's queue is full, so the connection never completes.
qb_ports "LPT1 = socket://127.0.0.1:$(listener full)"
failing_target stalled 12

# Reset in the middle of the stream.
qb_ports "LPT1 = socket://127.0.0.1:$(listener reset)"
failing_target reset 12

# Vanished: the capture file's folder is removed after the start.
mkdir -p "$QB_TMP/gone"
qb_ports "LPT1 = file:$QB_TMP/gone/lpt1.prn"
vanish() { rm -rf "$QB_TMP/gone"; }
failing_target vanished 5 vanish

# F1 in bootdesk while LPT1's name, fine at the start, leads to $1 by now:
# message 6, the model not saved, and the program goes on.
# Usage: led_away WHAT TARGET
led_away() {
  local what=$1 target=$2
  PROGRAM_NAME=bootdesk
  ln -sfn /dev/null "$QB_TMP/printer"
  qb_ports "LPT1 = $QB_TMP/printer"
  dir=$(fault_folder "$what" "$examples" QB2480C.STA)
  fault_selection "$dir/BOOTDESK.DEF" QB2480C.STA
  cp "$dir/QB2480C.STA" "$QB_TMP/old.sta"
  fault_session "$dir" "'$bin/bootdesk'; printf 'status=%d' \$?; sleep 300"
  fault_keys =缺省 Enter Down Enter
  ln -sfn "$target" "$QB_TMP/printer"
  fault_keys F1 =吗 y
  wait_long "打印机未准备好" 5 || qb_fail "$what: no message 6 for F1"
  cmp -s "$dir/QB2480C.STA" "$QB_TMP/old.sta" || qb_fail "$what: the model file was saved"
  fault_keys Enter F2 =吗 y
  [ "$(fault_status)" = 0 ] || qb_fail "$what: bootdesk did not end with status 0"
}

# A disk: a loop device over a scratch image of its own.
image="$QB_TMP/disk.img"
head -c 1048576 /dev/urandom >"$image"
cp "$image" "$QB_TMP/disk.before"
loop=""
[ "$(id -u)" = 0 ] && loop=$(losetup -f --show "$image" 2>/dev/null) || loop=""
if [ -n "$loop" ]; then
  trap '[ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true; for p in "${peers[@]}"; do kill "$p" 2>/dev/null || true; done; qb_cleanup' EXIT
  for port in "$loop" "file:$loop"; do
    out=$("$bin/qbmodel" send "$examples/QB2480C.STA" --port "$port") &&
      qb_fail "qbmodel send to the disk $port succeeded: $out"
    [ "$out" = "$port: failed: $loop is a block device (a disk), not a printer" ] ||
      qb_fail "qbmodel send to the disk $port: $out"
  done
  led_away disk "$loop"
  sync
  cmp -s "$image" "$QB_TMP/disk.before" || qb_fail "the disk was written to"
  losetup -d "$loop" && loop=""
else
  echo "skip: a loop device needs root and losetup (the disk case)"
fi

# Our own terminal: a table naming it is refused at the start, with the
# reason; --ports and qbmodel send name it too; a name that leads to it by
# the time of F1 gives message 6, and the screen gets no stream.
for line in "LPT1 = /dev/tty" "LPT2 = file:/dev/tty" "LPT1 = /dev/stdout" "LPT3 = file:/proc/self/fd/1"; do
  qb_ports "$line"
  dir=$(fault_folder own-terminal "$examples" QB2480C.STA)
  qb_session "$dir" 200 25 "'$bin/bootdesk' 2>&1; printf 'status=%d' \$?; sleep 300"
  [ "$(fault_status)" = 1 ] || qb_fail "'$line': bootdesk started"
  path=${line#*= }
  path=${path#file:}
  qb_capture | grep -qF "$path is this program's own terminal, not a printer" ||
    qb_fail "'$line': bootdesk does not say why: $(qb_capture | head -3)"
  qb_session "$dir" 200 25 "'$bin/livedsk' --ports 2>&1; printf 'status=%d' \$?; sleep 300"
  [ "$(fault_status)" = 1 ] || qb_fail "'$line': livedsk --ports did not end with status 1"
  qb_capture | grep -qF "$path is this program's own terminal" || qb_fail "'$line': --ports does not say why"
done
dir=$(fault_folder own-terminal "$examples" QB2480C.STA)
qb_session "$dir" 200 25 "'$bin/qbmodel' send QB2480C.STA --port /dev/tty; printf 'status=%d' \$?; sleep 300"
[ "$(fault_status)" = 1 ] || qb_fail "qbmodel send --port /dev/tty did not fail"
qb_capture | grep -qF "/dev/tty: failed: /dev/tty is this program's own terminal, not a printer" ||
  qb_fail "qbmodel send --port /dev/tty does not say why"
led_away own-terminal /dev/tty
qb_finish
