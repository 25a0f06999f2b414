# Shell helpers of the fault tests, on top of tests/support/tmux_lib.sh:
# the start of a run, fresh folders of sample models, the program's process
# id in the pane, and waiting for it to end.
. "$(dirname "${BASH_SOURCE[0]}")/../../support/tmux_lib.sh"

# Starts a run: bin and examples as absolute folders, then qb_init NAME.
# Usage: fault_init NAME BIN_DIR EXAMPLES_DIR
fault_init() {
  bin=$(cd "$2" && pwd)
  examples=$(cd "$3" && pwd)
  qb_init "$1"
}

# A fresh folder under the run's scratch folder with the named samples.
# Usage: fault_folder NAME EXAMPLES_DIR FILE...
fault_folder() {
  local dir="$QB_TMP/$1" examples=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in "$@"; do cp "$examples/$f" "$dir/"; done
  echo "$dir"
}

# Writes a SelectionFile naming a model file (16 bytes, NUL-padded).
# Usage: fault_selection FILE NAME
fault_selection() {
  head -c 16 < <(printf '%s' "$2"; head -c 16 /dev/zero) >"$1"
}

# The process id of the program (a process named $1) running in the pane,
# found among the descendants of the pane's shell; empty when it is gone.
fault_pid() {
  local queue pid child
  queue=$(tmux -L "$QB_SOCKET" display-message -p -t "$(qb_target)" '#{pane_pid}' 2>/dev/null) || return 0
  while [ -n "$queue" ]; do
    set -- $queue
    pid=$1
    shift
    queue="$*"
    [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = "$PROGRAM_NAME" ] && { echo "$pid"; return 0; }
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do queue="$queue $child"; done
  done
}

# Waits until the pane shows "status=N" and prints N (fails after 10 s).
fault_status() {
  for _ in $(seq 100); do
    local s
    s=$(qb_capture | grep -o 'status=[0-9]*' | head -1 || true)
    if [ -n "$s" ]; then
      echo "${s#status=}"
      return 0
    fi
    sleep 0.1
  done
  echo "timeout"
}

# Starts a command in a fresh 80 x 25 session (the command as it is).
# Usage: fault_session FOLDER COMMAND
fault_session() {
  qb_session "$1" 80 25 "$2"
}

# Sends keys; "=TEXT" waits for the text instead.
fault_keys() {
  for k in "$@"; do
    case $k in
      =*) qb_wait_for "${k#=}" ;;
      *) qb_keys "$k"; sleep 0.2 ;;
    esac
  done
}
