# Shell library of the end-to-end tests: a tmux server of its own per run (so
# that two checkouts can test at once), a scratch folder, keys, captures,
# waiting for text, failures and golden captures.
# Source it, then call qb_init NAME; QB_UPDATE_GOLDEN=1 rewrites golden captures.

# Starts the run: socket and session names, scratch folder, cleanup at exit.
qb_init() {
  QB_SOCKET="qb-$1-$$"
  QB_SESSION="$1"
  QB_TMP=$(mktemp -d)
  QB_FAILURES=0
  trap qb_cleanup EXIT
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
}

# Stops the tmux server of this run and removes the scratch folder.
qb_cleanup() {
  [ -n "${QB_PEER_PID:-}" ] && kill "$QB_PEER_PID" 2>/dev/null
  tmux -L "$QB_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$QB_TMP"
}

# Writes a port table for the run (its lines as arguments) and points XDG_CONFIG_HOME at it.
qb_ports() {
  mkdir -p "$QB_TMP/config/quillarbridge"
  printf '%s\n' "$@" >"$QB_TMP/config/quillarbridge/ports"
}

# Starts a command as it is in a fresh session of the given size in a folder,
# with the run's locale and port table. Each start gets a session of its own;
# the one before is ended only once the new one runs, so the server never
# stops in between (a session made while the server shuts down can fail).
# Usage: qb_session FOLDER COLUMNS ROWS COMMAND...
qb_session() {
  local folder=$1 columns=$2 rows=$3 old=${QB_CURRENT:-}
  shift 3
  QB_STARTS=$((${QB_STARTS:-0} + 1))
  QB_CURRENT="$QB_SESSION-$QB_STARTS"
  tmux -L "$QB_SOCKET" -f /dev/null new-session -d -s "$QB_CURRENT" -x "$columns" -y "$rows" \
    "cd '$folder' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_CONFIG_HOME='$QB_TMP/config' $*"
  tmux -L "$QB_SOCKET" set-option -t "=$QB_CURRENT:" status off >/dev/null
  [ -n "$old" ] && tmux -L "$QB_SOCKET" kill-session -t "=$old" 2>/dev/null
  return 0
}

# Starts a command as qb_session does; the pane prints "status=N" when it ends.
# Usage: qb_start FOLDER COLUMNS ROWS COMMAND...
qb_start() {
  local folder=$1 columns=$2 rows=$3
  shift 3
  qb_session "$folder" "$columns" "$rows" "$*; printf 'status=%d' \$?; sleep 300"
}

# The exact target of the current session's pane, for tmux -t.
qb_target() { echo "=$QB_CURRENT:"; }

# The pane's text.
qb_capture() { tmux -L "$QB_SOCKET" capture-pane -p -t "$(qb_target)"; }
# Sends keys (tmux key names or text).
qb_keys() { tmux -L "$QB_SOCKET" send-keys -t "$(qb_target)" "$@"; }

# Waits until the pane shows the text, then lets the repaint settle; a
# timeout fails the run at once.
qb_wait_for() {
  for _ in $(seq 100); do
    if qb_capture | grep -qF -- "$1"; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for: $1"
  qb_capture
  exit 1
}

# From the printer list: the first printer, its first mode, the settings screen.
qb_open_first_model() {
  qb_keys Enter
  qb_wait_for "选择打印机模式"
  qb_keys Enter
  qb_wait_for "缺省"
}

# Gives the first setting its second value through the value list.
qb_change_first_value() {
  qb_keys Enter Down Enter
  sleep 0.3
}

# Presses a key that asks a question and answers Y.
qb_answer_yes() {
  qb_keys "$1"
  qb_wait_for "吗 ?"
  qb_keys y
}

# Starts a TCP peer on 127.0.0.1 (tests/support/tcp_peer.py): MODE collect
# appends what arrives to OUT_FILE, reset resets every connection. Sets
# QB_PEER_PORT and QB_PEER_PID. Usage: qb_tcp_peer MODE [OUT_FILE]
qb_tcp_peer() {
  local port_file="$QB_TMP/peer-$1.port"
  rm -f "$port_file"
  python3 "$(dirname "${BASH_SOURCE[0]}")/tcp_peer.py" "$1" "$port_file" ${2:+"$2"} &
  QB_PEER_PID=$!
  for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  QB_PEER_PORT=$(cat "$port_file")
}

# Records a failure and goes on.
qb_fail() {
  echo "FAIL: $*"
  QB_FAILURES=$((QB_FAILURES + 1))
}

# Runs a check command: "ok: NAME" when it holds, else a failure.
# Usage: qb_check NAME COMMAND...
qb_check() {
  local name=$1
  shift
  if "$@"; then echo "ok: $name"; else qb_fail "$name"; fi
}

# Compares the pane with a golden capture (or writes it when updating).
qb_check_golden() {
  local name=$1 golden=$2 got="$QB_TMP/$1.txt"
  qb_capture >"$got"
  if [ -n "${QB_UPDATE_GOLDEN:-}" ]; then
    cp "$got" "$golden/$name.txt"
    return 0
  fi
  diff -u "$golden/$name.txt" "$got" || qb_fail "screen $name differs from its golden capture"
}

# Ends the run with the failures counted.
qb_finish() {
  if [ "$QB_FAILURES" -ne 0 ]; then
    echo "$QB_FAILURES failure(s)"
    exit 1
  fi
  echo "all passed"
}
