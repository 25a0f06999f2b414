#!/usr/bin/env bash
# End to end with a private CUPS scheduler: a raw queue whose device is a
# listener of this test receives exactly the model's stream, from
# "qbmodel send" and from F1 in BOOTDESK; a stopped queue, a queue that
# rejects jobs, a queue that needs a password and a missing queue each fail
# (message 6 on screen, a non-zero qbmodel send); --ports shows each state. A
# queue named with its server (cups://HOST:PORT/QUEUE) is reached there
# whatever CUPS_SERVER says: another server that is down, or none.
# Usage: e2e_cups.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1
examples=$2
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/tmux_lib.sh"
. "$here/../platform/ports/cups_lib.sh"
if ! cups_available || ! command -v python3 >/dev/null; then
  echo "cupsd, lpadmin or python3 is not installed: skipped"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "the private scheduler runs its backends as user lp, which needs root: skipped"
  exit 77
fi
qb_init cups
cups_start
trap 'cups_stop; qb_cleanup' EXIT

# A listener that appends everything each connection sends to a file.
received="$QB_TMP/received.prn"
: >"$received"
qb_tcp_peer collect "$received"
cups_add_queue Office "tcp:127.0.0.1:$QB_PEER_PORT"
cups_add_queue Spare "$QB_TMP/spare.prn"

# Waits until the listener has received n bytes (the scheduler delivers later).
wait_received() {
  for _ in $(seq 200); do
    [ "$(stat -c %s "$received")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

dir="$QB_TMP/models"
mkdir -p "$dir"
cp "$examples/QB2480C.STA" "$dir/"
model="$dir/QB2480C.STA"
"$bin/qbmodel" stream "$model" -o "$QB_TMP/expected.prn"
size=$(stat -c %s "$QB_TMP/expected.prn")

# ---- qbmodel send to the queue ----
"$bin/qbmodel" send "$model" --port cups:Office >"$QB_TMP/send.out" || qb_fail "qbmodel send to a ready queue failed"
wait_received "$size" || qb_fail "qbmodel send: the listener did not receive the stream"
cmp -s "$received" "$QB_TMP/expected.prn" || qb_fail "qbmodel send: the listener got other bytes"

# ---- F1 in BOOTDESK with LPT1 = cups:Office ----
: >"$received"
qb_ports "LPT1 = cups:Office"
qb_start "$dir" 80 25 "CUPS_SERVER='$CUPS_SERVER' '$bin/bootdesk'"
qb_wait_for "QB-2480K"
qb_open_first_model
qb_change_first_value
qb_answer_yes F1
qb_wait_for "status="
qb_capture | grep -qF "status=0" || qb_fail "F1 to a ready queue did not end the run normally"
"$bin/qbmodel" stream "$model" -o "$QB_TMP/saved.prn"
wait_received "$(stat -c %s "$QB_TMP/saved.prn")" || qb_fail "F1: the listener did not receive the stream"
cmp -s "$received" "$QB_TMP/saved.prn" || qb_fail "F1: the listener did not get the saved model's stream"

# ---- A queue on a named server, whatever the default server ----
server=$CUPS_SERVER
down=$(cups_free_port)
for default in "127.0.0.1:$down" unset; do
  run_env=(env "CUPS_SERVER=$default")
  [ "$default" = unset ] && run_env=(env -u CUPS_SERVER)
  : >"$received"
  "$bin/qbmodel" stream "$model" -o "$QB_TMP/now.prn"
  "${run_env[@]}" "$bin/qbmodel" send "$model" --port "cups://$server/Office" >"$QB_TMP/send.out" ||
    qb_fail "named server, default $default: qbmodel send failed: $(cat "$QB_TMP/send.out")"
  wait_received "$(stat -c %s "$QB_TMP/now.prn")" || qb_fail "named server, default $default: the listener got nothing"
  cmp -s "$received" "$QB_TMP/now.prn" || qb_fail "named server, default $default: other bytes"
  qb_ports "LPT1 = cups://$server/Office"
  XDG_CONFIG_HOME="$QB_TMP/config" "${run_env[@]}" "$bin/bootdesk" --ports | grep -q "LPT1 .* ready " ||
    qb_fail "named server, default $default: --ports does not show ready"
  : >"$received"
  prefix="CUPS_SERVER='$default'"
  [ "$default" = unset ] && prefix="env -u CUPS_SERVER"
  qb_start "$dir" 80 25 "$prefix '$bin/bootdesk'"
  qb_wait_for "缺省"
  qb_change_first_value
  qb_answer_yes F1
  qb_wait_for "status="
  qb_capture | grep -qF "status=0" || qb_fail "named server, default $default: F1 did not end normally"
  "$bin/qbmodel" stream "$model" -o "$QB_TMP/saved.prn"
  wait_received "$(stat -c %s "$QB_TMP/saved.prn")" || qb_fail "named server, default $default: F1 sent nothing"
  cmp -s "$received" "$QB_TMP/saved.prn" || qb_fail "named server, default $default: F1 sent other bytes"
done

# ---- Queues that cannot take the job ----
# Tries a send both ways to the queue and expects failure, message 6 and the
# model unchanged; $1 names the case, $2 the queue, $3 what --ports shows.
expect_refused() {
  local what=$1 queue=$2 state=$3
  "$bin/qbmodel" send "$model" --port "cups:$queue" >/dev/null 2>&1 &&
    qb_fail "$what: qbmodel send succeeded"
  qb_ports "LPT1 = cups:$queue"
  XDG_CONFIG_HOME="$QB_TMP/config" "$bin/bootdesk" --ports | grep -q "LPT1 .*$state" ||
    qb_fail "$what: --ports does not show '$state'"
  cp "$model" "$QB_TMP/before.sta"
  qb_start "$dir" 80 25 "CUPS_SERVER='$CUPS_SERVER' '$bin/bootdesk'"
  qb_wait_for "缺省"
  qb_change_first_value
  qb_answer_yes F1
  qb_wait_for "打印机未准备好!"
  qb_keys Enter
  sleep 0.3
  qb_capture | grep -qF "status=" && qb_fail "$what: the program ended after a failed send"
  cmp -s "$model" "$QB_TMP/before.sta" || qb_fail "$what: the model was saved"
  qb_keys F2
  qb_wait_for "退出吗"
  qb_keys y
  qb_wait_for "status="
}

cupsdisable Spare
expect_refused "stopped queue" Spare "stopped"
cupsenable Spare
cupsreject Spare
expect_refused "queue that rejects jobs" Spare "not accepting jobs"
expect_refused "missing queue" Nowhere "no such queue"
lpadmin -p Secret -E -v "testbackend:$QB_TMP/spare.prn" -m raw -o printer-op-policy=password 2>/dev/null
expect_refused "queue that needs a password" Secret "needs a password"
[ -s "$QB_TMP/spare.prn" ] && qb_fail "a refused queue printed something"

qb_finish
