#!/usr/bin/env bash
# End to end with ansible-playbook against localhost and a private CUPS
# scheduler: the shipped example playbook and module apply a profile to two
# queues. The first run reports changed and each queue receives exactly the
# stream; the second reports ok and sends nothing; a --check run (with --diff)
# sends nothing and changes nothing; a run with a stopped queue fails naming
# the port and leaves the model as it was, and so does one with an unknown item.
# Usage: e2e_ansible.sh BIN_DIR EXAMPLES_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../platform/ports/cups_lib.sh"
if ! command -v ansible-playbook >/dev/null; then
  "$src/scripts/install-deps.sh" ansible-core >/dev/null 2>&1 || true
fi
if ! command -v ansible-playbook >/dev/null; then
  echo "ansible-playbook (Debian's ansible-core) cannot be installed: skipped"
  exit 77
fi
if ! cups_available || [ "$(id -u)" -ne 0 ]; then
  echo "the private scheduler needs cupsd, lpadmin and root (its backends run as lp): skipped"
  exit 77
fi
tmp=$(mktemp -d)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cups_start
trap 'cups_stop; rm -rf "$tmp"' EXIT
out="$CUPS_TEST_DIR/out"
cups_add_queue Office_1 "$out/office1.prn"
cups_add_queue Office_2 "$out/office2.prn"

model="$tmp/QB2480C.STA"
cp "$examples/QB2480C.STA" "$model"
"$bin/qbmodel" show "$model" --profile | sed 's/^"打印质量" = .*/"打印质量" = "草稿"/' >"$tmp/office.toml"
cp "$model" "$tmp/wanted.sta"
"$bin/qbmodel" apply "$tmp/wanted.sta" --from "$tmp/office.toml" --port "file:$tmp/expected.prn" >/dev/null
size=$(stat -c %s "$tmp/expected.prn")

# Runs the example playbook on localhost with the JSON callback; its report
# in $tmp/run.json, its status in $status. Extra arguments go to ansible-playbook.
run_playbook() {
  status=0
  PATH="$bin:$PATH" ANSIBLE_STDOUT_CALLBACK=json ANSIBLE_NOCOLOR=1 ANSIBLE_LOCALHOST_WARNING=0 \
    ANSIBLE_HOME="$tmp/ansible-home" ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 \
    ansible-playbook -i localhost, -c local "$src/ansible/example-playbook.yml" \
    -e "{\"qb_model\": \"$model\", \"qb_profile\": \"$tmp/office.toml\",
         \"qb_ports\": [\"cups:Office_1\", \"cups:Office_2\"]}" "$@" >"$tmp/run.json" 2>"$tmp/run.err" ||
    status=$?
}
# A field of the apply task's result for localhost (a Python expression over r).
field() {
  /usr/bin/python3 -c 'import json,sys
d=json.load(open(sys.argv[1]))
r=d["plays"][0]["tasks"][-1]["hosts"]["localhost"]
print(eval(sys.argv[2]))' "$tmp/run.json" "$1"
}
# Waits until the capture file holds n bytes (the scheduler delivers later).
wait_size() {
  for _ in $(seq 200); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
jobs_done() { lpstat -W all -o 2>/dev/null | wc -l; }

# ---- First run: changed, each queue gets exactly the stream, the model saved ----
run_playbook
[ "$status" -eq 0 ] || fail "first run failed: $(cat "$tmp/run.err" "$tmp/run.json" | head -40)"
[ "$(field 'r["changed"], r["result"]')" = "(True, 'applied')" ] || fail "first run: $(field 'r')"
for q in office1 office2; do
  wait_size "$out/$q.prn" "$size" || fail "first run: queue $q did not receive the stream"
  cmp -s "$out/$q.prn" "$tmp/expected.prn" || fail "first run: queue $q got other bytes"
done
cmp -s "$model" "$tmp/wanted.sta" || fail "first run: the model file does not hold the new values"
jobs_before=$(jobs_done)
[ "$jobs_before" -ge 2 ] || fail "the scheduler lists $jobs_before jobs after the first run, not 2"

# ---- Second run: ok, nothing sent ----
run_playbook
[ "$status" -eq 0 ] || fail "second run failed"
[ "$(field 'r["changed"], r["result"], r["ports"]')" = "(False, 'unchanged', [])" ] ||
  fail "second run: $(field 'r')"
[ "$(jobs_done)" = "$jobs_before" ] || fail "second run: a job was sent"

# ---- --check --diff with another wanted value: would change, sends and saves nothing ----
cp "$model" "$tmp/before.sta"
run_playbook --check --diff -e '{"qb_settings": ["打印质量=高密度信函"]}'
[ "$status" -eq 0 ] || fail "check run failed: $(cat "$tmp/run.err")"
[ "$(field 'r["changed"], r["result"]')" = "(True, 'would apply')" ] || fail "check run: $(field 'r')"
[ "$(field 'r["diff"]["before"], r["diff"]["after"]')" = "('打印质量: 草稿\n', '打印质量: 高密度信函\n')" ] ||
  fail "check run: diff $(field 'r.get("diff")')"
[ "$(jobs_done)" = "$jobs_before" ] || fail "check run: a job was sent"
cmp -s "$model" "$tmp/before.sta" || fail "check run: the model file changed"

# ---- A stopped queue: fails with the port and the reason, nothing saved ----
cupsdisable Office_2
run_playbook -e '{"qb_settings": ["打印质量=高密度信函"]}'
[ "$status" -ne 0 ] || fail "stopped queue: the run succeeded"
[ "$(field 'r["failed"], r["saved"]')" = "(True, False)" ] || fail "stopped queue: $(field 'r')"
[[ "$(field 'r["msg"]')" == "cups:Office_2: "*"(the queue now: stopped)" ]] || fail "stopped queue: message $(field 'r["msg"]')"
cmp -s "$model" "$tmp/before.sta" || fail "stopped queue: the model file changed"

# ---- A setting that does not exist: fails with qbmodel's reason, nothing sent ----
cupsenable Office_2
jobs_before=$(jobs_done)
run_playbook -e '{"qb_settings": ["无此项=1"]}'
[ "$status" -ne 0 ] || fail "unknown item: the run succeeded"
[[ "$(field 'r["msg"]')" == *"no item '无此项'"* ]] || fail "unknown item: message $(field 'r["msg"]')"
[ "$(jobs_done)" = "$jobs_before" ] || fail "unknown item: a job was sent"
cmp -s "$model" "$tmp/before.sta" || fail "unknown item: the model file changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok: ansible end to end"
