#!/usr/bin/env bash
# The port names the documents promise are the ones the programs take: no
# page, example table or usage text names LPT4-LPT9 or COM8-COM9 as a port,
# and every table line of the examples (the installed example table and the
# man page's EXAMPLES, commented lines included) is one the programs accept.
# Usage: port_names_in_docs.sh SOURCE_DIR BIN_DIR
set -u
src=$1
bin=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

docs=("$src/README.md" "$src/docs/ports.md" "$src/docs/qbmodel.md" "$src/packaging/ports.example"
      "$src/packaging/man/"*.[15])
"$bin/qbmodel" --help >"$tmp/usage.txt" 2>&1
docs+=("$tmp/usage.txt")
# A range or name past the ports the programs can offer.
wrong='(LPT|lpt)[1]?[^0-9A-Za-z]{0,6}(LPT)?[4-9]\b|(COM|com)[1]?[^0-9A-Za-z]{0,6}(COM)?[89]\b|LPT1-9|COM1-9'
for f in "${docs[@]}"; do
  [ -f "$f" ] || continue
  if grep -nE "$wrong" "$f" | grep -vE 'LPT4 is not|such as.{0,4}LPT4|LPT4,?$|\.BR LPT4' >"$tmp/hits"; then
    fail "$(basename "$f") names ports the programs do not have: $(head -3 "$tmp/hits")"
  fi
done

# Table lines of the examples, with their comment signs taken off.
table_lines() { sed -n 's/^# *\(\(LPT\|COM\)[0-9] *=.*\)$/\1/p; s/^\(\(LPT\|COM\)[0-9] *=.*\)$/\1/p' "$@"; }
check_table() {  # check_table NAME FILE
  local n=0
  while IFS= read -r line; do
    n=$((n + 1))
    mkdir -p "$tmp/config/quillarbridge"
    printf '%s\n' "$line" >"$tmp/config/quillarbridge/ports"
    XDG_CONFIG_HOME="$tmp/config" timeout 20 "$bin/bootdesk" --ports >/dev/null 2>"$tmp/err" ||
      fail "$1: the programs refuse '$line': $(cat "$tmp/err")"
  done < <(table_lines "$2")
  [ "$n" -gt 0 ] || fail "$1: no table lines found"
}
check_table ports.example "$src/packaging/ports.example"
sed -n '/^\.SH EXAMPLES/,/^\.SH/p' "$src/packaging/man/quillarbridge-ports.5" >"$tmp/examples"
check_table "quillarbridge-ports(5)" "$tmp/examples"
for kind in '/dev/' 'socket://' 'file:' 'cups:[^/]' 'cups://' 'COM[0-9] *= */dev/[^ ]* [0-9]'; do
  table_lines "$tmp/examples" | grep -qE "= *$kind|$kind" || fail "quillarbridge-ports(5) has no example of $kind"
done

[ "$fails" -eq 0 ] && echo "all passed"
[ "$fails" -eq 0 ]
