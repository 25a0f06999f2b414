#!/usr/bin/env bash
# Runs the model-file fuzz target for a bounded time over a seeded corpus.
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

echo "fuzz_model: ${seconds}s over $(ls "$corpus" | wc -l) corpus files"
"$bin/fuzz_model" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=20000 -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus"
