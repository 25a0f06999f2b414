#!/usr/bin/env bash
# End-to-end run of BOOTDESK in tmux on a sample escape-code model: moves over
# both grid pages, opens the value list in each grid column, commits values that
# bring in and drop dependent settings, and compares the screen after each step
# with the golden captures. Esc and an unchanged commit must leave the screen
# exactly as it was before the list opened.
#
# Usage: e2e_nav.sh BUILD_DIR GOLDEN_DIR
#   With QB_UPDATE_GOLDEN=1 the captures are written as the new golden files
#   (check them by eye).
set -euo pipefail

build=$(cd "$1" && pwd)
golden=$(cd "$2" && pwd)
bin="$build/bin/bootdesk"
model_src="$build/examples/QB2480C.STA"
. "$(dirname "$0")/../support/tmux_lib.sh"
qb_init nav
socket=$QB_SOCKET
session=$QB_SESSION
tmp=$QB_TMP
[ -x "$bin" ] || { echo "missing $bin"; exit 1; }
[ -f "$model_src" ] || { echo "missing $model_src"; exit 1; }

mkdir -p "$tmp/work" "$tmp/config/quillarbridge"
cp "$model_src" "$tmp/work/"
model=$(basename "$model_src")
printf 'LPT1 = file:%s/lpt1.prn\n' "$tmp" >"$tmp/config/quillarbridge/ports"
# The last-selection file: the model file's name, NUL-padded to 16 bytes.
{
  printf '%s' "$model"
  head -c $((16 - ${#model})) /dev/zero
} >"$tmp/work/BOOTDESK.DEF"


# The pane with its colours, so that a moved highlight counts as a change.
pane() { tmux -L "$socket" capture-pane -e -p -t "$session"; }

# Waits until the pane has stopped changing (the program repaints while it waits
# for a key), then prints its text.
snap() {
  local prev="" cur i
  for i in $(seq 1 60); do
    sleep 0.1
    cur=$(pane)
    if [ -n "$cur" ] && [ "$cur" == "$prev" ]; then break; fi
    prev=$cur
  done
  # The text without its trailing empty rows.
  printf '%s\n' "$(tmux -L "$socket" capture-pane -p -t "$session")"
}

# Sends tmux key names one at a time; after each, waits for the screen to change
# (up to 2 s, for keys that change nothing) and to settle.
keys() {
  local k before i
  for k in "$@"; do
    before=$(pane)
    tmux -L "$socket" send-keys -t "$session" "$k"
    for i in $(seq 1 40); do
      [ "$(pane)" != "$before" ] && break
      sleep 0.05
    done
    snap >/dev/null
  done
}

# Compares the screen with golden/<name>.txt (or writes it when updating).
check() {
  local name=$1 file="$golden/$1.txt"
  snap >"$tmp/$name.txt"
  if [ -n "${QB_UPDATE_GOLDEN:-}" ]; then
    cp "$tmp/$name.txt" "$file"
    echo "wrote $file"
  elif ! diff -u "$file" "$tmp/$name.txt"; then
    qb_fail "screen $name differs from its golden capture"
  fi
}

# Checks that the screen equals an earlier capture (after a list closed unchanged).
same_as() {
  local what=$1 earlier=$2
  if ! diff -u "$earlier" <(snap); then
    qb_fail "$what left the screen changed"
  fi
}

tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "cd '$tmp/work' && LANG=C.UTF-8 XDG_CONFIG_HOME='$tmp/config' '$bin'; sleep 30"

check start
# Both pages: Up from the first item reaches the 28th, Down goes on to page 1,
# Up from page 1's first item comes back to the 28th.
keys Up
check last_of_page0
keys Down
check page1
keys Up
same_as "Up from page 1" "$tmp/last_of_page0.txt"

# The left column: the 3rd item has 14 values, so its list has two pages.
keys PPage PPage Down Down
snap >"$tmp/before_left.txt"
keys Enter
check list_left
keys PPage
check list_left_page2
keys Down Escape
same_as "Esc in the left column" "$tmp/before_left.txt"
# Enter on the value the list opened with changes nothing either.
keys Enter Enter
same_as "Enter on the same value" "$tmp/before_left.txt"

# The right column: the 17th item (right column, row 3).
keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down
snap >"$tmp/before_right.txt"
keys Enter
check list_right
keys Down Escape
same_as "Esc in the right column" "$tmp/before_right.txt"

# The 24th item's second value brings in four dependent settings; the first drops them.
keys Down Down Down Down Down Down Down
snap >"$tmp/before_dependents.txt"
keys Enter Down Enter
check dependents_in
keys PPage
check dependents_in_page1
keys PPage Up Up Up Up Up
keys Enter Up Enter
same_as "Dropping the dependent settings" "$tmp/before_dependents.txt"

# The 14th item's second value skips the next three settings: one page is left.
keys Left Down Down Down Down
snap >"$tmp/before_skip.txt"
keys Enter Down Enter
check skipped
keys PPage
same_as "PgUp with one page" "$tmp/skipped.txt"
keys Enter Up Enter
same_as "Bringing the skipped settings back" "$tmp/before_skip.txt"

# Quit: F2 and yes.
keys F2 y

qb_finish
