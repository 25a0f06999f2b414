# A private CUPS scheduler for tests, apart from the system's: its files live
# under a temporary folder, it listens on 127.0.0.1 only, and its queues use a
# test backend that appends each job to a file or hands it to a TCP listener.
#
#   source cups_lib.sh
#   cups_start            # sets CUPS_SERVER (exported), CUPS_TEST_DIR, CUPS_TEST_PORT
#   cups_add_queue Q /path/to/capture      # or: cups_add_queue Q tcp:127.0.0.1:PORT
#   (lpadmin ... -o printer-op-policy=password: a queue whose jobs need a password)
#   ... run clients ...
#   cups_stop             # also run by cups_start's EXIT trap
#
# cups_available tells whether the scheduler is installed (tests skip without it).

CUPS_TEST_DIR=""
CUPS_TEST_PID=""
CUPS_TEST_PORT=""

# True when cupsd and lpadmin are installed.
cups_available() {
  command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] || return 1
  command -v lpadmin >/dev/null 2>&1 || [ -x /usr/sbin/lpadmin ] || return 1
}

# A TCP port on 127.0.0.1 that nothing listens on now.
cups_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Writes the test backend: "testbackend:/path" appends the job to /path (and
# its title as a line to /path.title), "testbackend://HOST:PORT" sends it to a
# TCP listener.
cups_write_backend() {
  cat >"$1" <<'BACKEND'
#!/bin/bash
# Without arguments a backend lists the devices it offers.
if [ $# -eq 0 ]; then
  echo 'direct testbackend "Unknown" "Test backend"'
  exit 0
fi
uri="${DEVICE_URI#testbackend:}"
if [ $# -ge 6 ]; then exec <"$6"; fi
case "$uri" in
  //*)
    hostport="${uri#//}"
    exec 3<>"/dev/tcp/${hostport%:*}/${hostport##*:}" || exit 1
    cat >&3 || exit 1
    exec 3>&-
    ;;
  *)
    cat >>"$uri" || exit 1
    printf '%s\n' "$3" >>"$uri.title"
    ;;
esac
exit 0
BACKEND
  chmod 0755 "$1"
}

# Starts the scheduler and waits until it answers; exports CUPS_SERVER.
cups_start() {
  CUPS_TEST_DIR="$(mktemp -d /tmp/qbcups-XXXXXX)"
  chmod 0755 "$CUPS_TEST_DIR"
  local d="$CUPS_TEST_DIR"
  mkdir -p "$d/etc" "$d/spool" "$d/state" "$d/cache" "$d/log" "$d/tmp" "$d/bin/backend" "$d/out"
  chmod 0755 "$d/etc" "$d/state" "$d/cache" "$d/log" "$d/bin" "$d/bin/backend"
  chmod 1777 "$d/out" "$d/tmp"
  ln -s /usr/lib/cups/daemon "$d/bin/daemon"
  [ -d /usr/lib/cups/filter ] && ln -s /usr/lib/cups/filter "$d/bin/filter"
  cups_write_backend "$d/bin/backend/testbackend"
  CUPS_TEST_PORT="$(cups_free_port)"
  cat >"$d/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$CUPS_TEST_PORT
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
JobRetryLimit 0
# Requests over 1 MiB are refused (the tests of refused documents send more).
MaxRequestSize 1m
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy password>
  <Limit Create-Job Print-Job Print-URI Send-Document Send-URI>
    AuthType Basic
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$d/etc/cups-files.conf" <<CONF
ServerRoot $d/etc
ServerBin $d/bin
RequestRoot $d/spool
StateDir $d/state
CacheDir $d/cache
TempDir $d/tmp
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/printcap
User lp
Group lp
SystemGroup root
CONF
  export CUPS_SERVER="127.0.0.1:$CUPS_TEST_PORT"
  trap cups_stop EXIT
  trap 'exit 143' TERM INT HUP  # so that a killed test still stops the scheduler
  cupsd -f -c "$d/etc/cupsd.conf" -s "$d/etc/cups-files.conf" >"$d/log/stdout" 2>&1 &
  CUPS_TEST_PID=$!
  local i
  for i in $(seq 100); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then return 0; fi
    kill -0 "$CUPS_TEST_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "cups_start: the scheduler did not come up; its log:" >&2
  cat "$d/log/stdout" "$d/log/error_log" >&2 2>/dev/null
  return 1
}

# Adds an enabled raw queue Q whose jobs go to a capture file or tcp:HOST:PORT.
cups_add_queue() {
  local uri
  case "$2" in
    tcp:*) uri="testbackend://${2#tcp:}" ;;
    *) uri="testbackend:$2" ;;
  esac
  lpadmin -p "$1" -E -v "$uri" -m raw
}

# Stops the scheduler and removes its folder.
cups_stop() {
  if [ -n "$CUPS_TEST_PID" ]; then
    kill "$CUPS_TEST_PID" 2>/dev/null
    wait "$CUPS_TEST_PID" 2>/dev/null
    CUPS_TEST_PID=""
  fi
  if [ -n "$CUPS_TEST_DIR" ] && [ -z "${CUPS_KEEP:-}" ]; then
    rm -rf "$CUPS_TEST_DIR"
    CUPS_TEST_DIR=""
  fi
}
