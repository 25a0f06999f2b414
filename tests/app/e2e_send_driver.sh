#!/usr/bin/env bash
# End-to-end sends to real peers: a capture file, a full disk, a socket printer
# on 127.0.0.1 that reads, stalls or resets, and a serial line on a socat pty
# pair. Each send's bytes must equal the command stream, and each failure must
# come back as message 6 within the limits.
#   e2e_send_driver.sh SEND_DRIVER BUILD_DIR
set -u
DRIVER=$1
BUILD=$2
T=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
pass() { echo "ok: $*"; }

"$DRIVER" --fixtures "$T" || { echo "cannot write fixtures"; exit 1; }
MODELS=("$T/JOB.STE" "$T/ESC.STE")
for s in "$BUILD"/examples/*.STE "$BUILD"/examples/*.STA "$BUILD"/examples/*.GAP; do
  [ -f "$s" ] && MODELS+=("$s")
done

# The program a model file belongs to, by its extension.
program_of() { [[ ${1^^} == *.STE ]] && echo livedsk || echo bootdesk; }

# The expected stream: qbmodel's when it has the command, else the driver's own.
expected() {
  local model=$1 out=$2
  if [ -x "$BUILD/bin/qbmodel" ] && "$BUILD/bin/qbmodel" stream "$model" >"$out" 2>/dev/null; then
    return 0
  fi
  "$DRIVER" --ports /dev/null --program "$(program_of "$model")" --stream-out "$out" \
    --target FILE:/nonexistent "$model" >/dev/null
}

# A python listener on 127.0.0.1: MODE read|stall|reset; writes its port to PORTFILE.
listener() {
  local mode=$1 portfile=$2 outfile=$3
  python3 - "$mode" "$portfile" "$outfile" <<'PY' &
import socket, struct, sys, time
mode, portfile, outfile = sys.argv[1:4]
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
open(portfile + ".tmp", "w").write(str(s.getsockname()[1]))
import os; os.rename(portfile + ".tmp", portfile)
s.settimeout(20)
c, _ = s.accept()
if mode == "reset":
    c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    c.close()
elif mode == "stall":
    time.sleep(20)
else:
    data = b""
    while True:
        chunk = c.recv(65536)
        if not chunk:
            break
        data += chunk
    open(outfile, "wb").write(data)
    c.close()
PY
  PIDS+=($!)
  for _ in $(seq 100); do [ -f "$portfile" ] && return 0; sleep 0.05; done
  return 1
}

for model in "${MODELS[@]}"; do
  name=$(basename "$model")
  want="$T/$name.want"
  run() { "$DRIVER" --program "$(program_of "$model")" "$@" "$model"; }
  expected "$model" "$want" && [ -s "$want" ] || { fail "$name: no expected stream"; continue; }

  # Capture file.
  cap="$T/$name.prn"
  printf 'LPT1 = file:%s\n' "$cap" >"$T/ports.file"
  out=$(run --ports "$T/ports.file")
  if [[ $out == result=0* ]] && cmp -s "$want" "$cap"; then pass "$name file"; else fail "$name file: $out"; fi

  # Socket printer that reads the whole job.
  rm -f "$T/port"
  listener read "$T/port" "$T/$name.sock" || { fail "$name: listener"; continue; }
  printf 'LPT2 = socket://127.0.0.1:%s\n' "$(cat "$T/port")" >"$T/ports.sock"
  out=$(run --ports "$T/ports.sock" --target LPT2)
  wait "${PIDS[-1]}" 2>/dev/null
  if [[ $out == result=0* ]] && cmp -s "$want" "$T/$name.sock"; then pass "$name socket"; else fail "$name socket: $out"; fi

  # Serial line on one end of a socat pty pair, read at the other.
  socat pty,raw,echo=0,link="$T/ttyA" pty,raw,echo=0,link="$T/ttyB" 2>/dev/null &
  PIDS+=($!)
  SOCAT=$!
  for _ in $(seq 100); do [ -e "$T/ttyA" ] && [ -e "$T/ttyB" ] && break; sleep 0.05; done
  cat "$T/ttyB" >"$T/$name.serial" &
  CAT=$!
  PIDS+=($CAT)
  printf 'COM1 = %s 9600 8N1 none\n' "$T/ttyA" >"$T/ports.com"
  out=$(run --ports "$T/ports.com" --target COM1)
  for _ in $(seq 40); do cmp -s "$want" "$T/$name.serial" && break; sleep 0.05; done
  kill "$CAT" "$SOCAT" 2>/dev/null
  wait "$CAT" "$SOCAT" 2>/dev/null
  if [[ $out == result=0* ]] && cmp -s "$want" "$T/$name.serial"; then pass "$name serial"; else fail "$name serial: $out"; fi
done

model="$T/JOB.STE"
# A full disk, a stalled printer and a printer that resets: message 6, result 1, no hang.
printf 'LPT1 = file:/dev/full\n' >"$T/ports.full"
out=$("$DRIVER" --ports "$T/ports.full" "$model")
if [[ $out == "result=1 message6=yes"* ]]; then pass "full disk"; else fail "full disk: $out"; fi

for mode in stall reset; do
  rm -f "$T/port"
  listener "$mode" "$T/port" /dev/null || { fail "$mode: listener"; continue; }
  printf 'LPT1 = socket://127.0.0.1:%s\n' "$(cat "$T/port")" >"$T/ports.$mode"
  start=$(date +%s%N)
  out=$(timeout 20 "$DRIVER" --ports "$T/ports.$mode" --stall-ms 1500 "$model")
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  kill "${PIDS[-1]}" 2>/dev/null
  if [[ $out == "result=1 message6=yes"* ]] && [ "$ms" -lt 6000 ]; then
    pass "$mode peer (${ms} ms)"
  else
    fail "$mode peer: $out after ${ms} ms"
  fi
done

# Nobody listening: busy at once.
printf 'LPT1 = socket://127.0.0.1:9\n' >"$T/ports.none"
out=$(timeout 20 "$DRIVER" --ports "$T/ports.none" "$model")
if [[ $out == "result=1 message6=yes"* ]]; then pass "no listener"; else fail "no listener: $out"; fi

[ "$FAILS" -eq 0 ]
