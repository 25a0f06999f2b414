#!/usr/bin/env bash
# Runs the fuzz targets (model files, model sources, port tables, terminal keys,
# terminfo parameter strings, selection files, profiles) over their seeds.
#
#   scripts/run-fuzz.sh BUILD_DIR --check   what make test runs: every seed of
#       the committed corpus (tests/fuzz/corpus/, with the inputs that once
#       crashed) replayed once, then a fixed number of runs from a fixed
#       random seed over those seeds alone, so that the verdict depends only on
#       the commit.
#   scripts/run-fuzz.sh BUILD_DIR SECONDS   what make fuzz runs: open-ended
#       exploration for a share of the time each, from a random seed, over a
#       corpus in the build folder that keeps what earlier runs found.
#
# Non-zero exit on a crash; the input is left in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail

build=${1:?usage: run-fuzz.sh BUILD_DIR --check|SECONDS}
mode=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/bin"
committed="$root/tests/fuzz/corpus"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$artifacts"

# The check's random seed and its runs per target (the source reader and the
# selection target, which runs both programs on every input, are slower).
check_seed=${FUZZ_CHECK_SEED:-20261225}
check_runs() {
  case $1 in
    fuzz_selection) echo 3000 ;;
    fuzz_source) echo 4000 ;;
    *) echo 20000 ;;
  esac
}

# Every target with the committed corpus folder it starts from.
targets=(fuzz_model:model fuzz_source:source fuzz_ports:ports fuzz_keys:keys
         fuzz_term_param:term-param fuzz_selection:selection fuzz_profile:profile)

# Writes the seeds of one corpus into a folder: the committed files, and for
# the model reader the images fuzz_seeds builds (the source reader also takes
# the sample sources). Open-ended runs add any compiled sample models.
seed_into() {  # seed_into CORPUS FOLDER MODE
  mkdir -p "$2"
  if [ -d "$committed/$1" ]; then cp "$committed/$1"/* "$2/"; fi
  case $1 in
    model)
      "$bin/fuzz_seeds" "$2"
      if [ "$3" != check ]; then
        for dir in "$root/build/examples" "$build/examples"; do
          [ -d "$dir" ] || continue
          find "$dir" -maxdepth 1 -type f \( -iname '*.STA' -o -iname '*.GAP' -o -iname '*.STE' \) \
            -exec cp {} "$2/" \;
        done
      fi
      ;;
    source) cp "$root"/examples/*.toml "$2/" ;;
  esac
}

common=(-rss_limit_mb=2048 -max_len=20000 -print_final_stats=1)
# Undefined behaviour found by UBSan is a crash, not a line in the log.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# What keeps a check's runs the same from one time to the next: the corpus
# folder is not reloaded (-reload=0, a timer), comparisons do not steer the
# mutations (-use_cmp=0: they include pointers, which differ from run to run),
# and addresses are not randomised where the system lets us turn that off.
fixed=""
if setarch -R true 2>/dev/null; then fixed="setarch -R"; fi

if [ "$mode" = --check ]; then
  scratch="$build/fuzz-check"
  rm -rf "$scratch"
  for entry in "${targets[@]}"; do
    target=${entry%%:*} corpus=${entry#*:}
    seeds="$scratch/seeds/$corpus"
    seed_into "$corpus" "$seeds" check
    mapfile -t files < <(find "$seeds" -type f | LC_ALL=C sort)
    echo "$target: replaying ${#files[@]} seeds"
    "$bin/$target" -timeout=60 -artifact_prefix="$artifacts$target-" "${files[@]}" >"$scratch/$target.replay.log" 2>&1 ||
      { cat "$scratch/$target.replay.log"; exit 1; }
    runs=$(check_runs "$target")
    echo "$target: $runs runs from seed $check_seed"
    found="$scratch/found/$corpus"
    mkdir -p "$found"
    list=$(IFS=,; echo "${files[*]}")
    $fixed "$bin/$target" -seed="$check_seed" -runs="$runs" -timeout=60 "${common[@]}" \
      -reload=0 -use_cmp=0 -artifact_prefix="$artifacts$target-" -seed_inputs="$list" "$found"
  done
  exit 0
fi

# Open-ended: the model reader gets half the time, the others a quarter each.
seconds=$mode
half=$(( seconds / 2 > 0 ? seconds / 2 : 1 ))
quarter=$(( seconds / 4 > 0 ? seconds / 4 : 1 ))
for entry in "${targets[@]}"; do
  target=${entry%%:*} corpus=${entry#*:}
  folder="$build/fuzz-corpus/$corpus"
  seed_into "$corpus" "$folder" explore
  time=$([ "$target" = fuzz_model ] && echo "$half" || echo "$quarter")
  echo "$target: ${time}s over $(ls "$folder" | wc -l) corpus files"
  "$bin/$target" -max_total_time="$time" -timeout=10 "${common[@]}" \
    -artifact_prefix="$artifacts$target-" "$folder"
done
