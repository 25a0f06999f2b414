#!/usr/bin/env bash
# Runs the fuzz targets (model files, model sources, port tables, terminal keys,
# terminfo parameter strings, selection files, profiles) for a bounded time each over seeded corpora.
# Usage: scripts/run-fuzz.sh BUILD_DIR SECONDS  (non-zero exit on a crash)
set -euo pipefail

build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/bin"
corpus="$build/fuzz-corpus/model"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$corpus" "$artifacts"

# Seeds: the built-in fixtures, then any compiled sample models.
"$bin/fuzz_seeds" "$corpus"
for dir in "$root/build/examples" "$build/examples"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' file; do
    cp "$file" "$corpus/sample-$(basename "$file")"
  done < <(find "$dir" -maxdepth 1 -type f \( -iname '*.STA' -o -iname '*.GAP' -o -iname '*.STE' \) -print0)
done

# The model-file reader gets half the time, the source reader and the port
# table parser a quarter each.
half=$(( seconds / 2 > 0 ? seconds / 2 : 1 ))
quarter=$(( seconds / 4 > 0 ? seconds / 4 : 1 ))
run() {  # run TARGET SECONDS CORPUS
  echo "$1: ${2}s over $(ls "$3" | wc -l) corpus files"
  "$bin/$1" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 \
    -max_len=20000 -print_final_stats=1 -artifact_prefix="$artifacts$1-" "$3"
}
run fuzz_model "$half" "$corpus"

source_corpus="$build/fuzz-corpus/source"
mkdir -p "$source_corpus"
cp "$root"/examples/*.toml "$root"/tests/fuzz/corpus/source/* "$source_corpus/"
run fuzz_source "$quarter" "$source_corpus"

profile_corpus="$build/fuzz-corpus/profile"
mkdir -p "$profile_corpus"
printf 'printer = "T"\nmode = "CODEX"\n[settings]\n"a" = "v"\n"2" = 2\n"b=c" = "\\u6253\\u5370"\n' >"$profile_corpus/profile"
printf '# c\nprinter = "T"\nmode = "CODEX"\n\n[settings]\n# other values: 1\n"1" = "2"\n' >"$profile_corpus/positions"
run fuzz_profile "$quarter" "$profile_corpus"

ports_corpus="$build/fuzz-corpus/ports"
mkdir -p "$ports_corpus"
printf 'LPT1 = /dev/usb/lp0\nLPT2 = socket://printer.lan:9100\nLPT3 = file:/tmp/capture.prn\nCOM1 = /dev/ttyUSB0 9600 8N1 rtscts\n' >"$ports_corpus/table"
printf '# comment\n\ncom2 = /dev/ttyS1 115200 7E2 xonxoff\nLPT1 = socket://[::1]:9100\n' >"$ports_corpus/table2"
run fuzz_ports "$quarter" "$ports_corpus"

# Terminal key bytes: the first byte of each seed picks how they are split.
keys_corpus="$build/fuzz-corpus/keys"
mkdir -p "$keys_corpus"
printf '\001\x1b[A\x1bOB\x1b[11~\x1b[24~' >"$keys_corpus/cursor-and-f"
printf '\003\x1b[[A\x1b[[E\x1b[1~\x1bOF\x1b[8~' >"$keys_corpus/linux-home-end"
printf '\002\x1b1\x1b\x1bx\x1b[1;5A\x1b[200~y' >"$keys_corpus/alt-and-unknown"
printf '\005\344\270\255\344y\377\x1b[12\r' >"$keys_corpus/utf8-and-broken"
run fuzz_keys "$quarter" "$keys_corpus"

# Terminfo parameter strings: two parameter bytes, then the capability.
term_corpus="$build/fuzz-corpus/term-param"
mkdir -p "$term_corpus"
printf '\004\011\033[%%i%%p1%%d;%%p2%%dH$<5>' >"$term_corpus/cup"
printf '\011\000\033[%%?%%p1%%{8}%%<%%t3%%p1%%d%%e%%p1%%{16}%%<%%t9%%p1%%{8}%%-%%d%%e38;5;%%p1%%d%%;m' >"$term_corpus/setaf"
printf '\377\377\033[%%p1%%d%%p2%%d%%p1%%d%%p2%%d%%p1%%d%%p2%%d%%p1%%d%%p2%%d%%p1%%d%%p2%%dX' >"$term_corpus/long"
printf '\377\377;\033[%%%%d2pd2%%p1%%5sX' >"$term_corpus/string-param"
run fuzz_term_param "$quarter" "$term_corpus"

# The SelectionFile reader over the committed corpus of odd names (copied, so
# that new inputs land in the build folder).
selection_corpus="$build/fuzz-corpus/selection"
mkdir -p "$selection_corpus"
cp "$root"/tests/fuzz/corpus/selection/* "$selection_corpus/"
run fuzz_selection "$quarter" "$selection_corpus"
