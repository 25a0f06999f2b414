#!/usr/bin/env bash
# Fails when an include runs up a layer: a source of one layer, or a test
# under tests/LAYER/, that includes a header of a higher layer. A header of
# tests/support/ counts at the highest layer it includes, followed through; a
# header of tests/LAYER/ counts at LAYER.
# Layers, lowest first: platform, model, output, console, app, then bootdesk
# and livedsk; tools/qbmodel stands on model and output.
# No include is exempt: a test that needs a higher layer belongs to that
# layer's tests, and one that needs a stand-in gets it at its own layer.
set -euo pipefail
cd "$(dirname "$0")/.."

# rank FOLDER: the layer of a top folder (empty when it is none).
rank() {
  case "$1" in
    platform) echo 1 ;;
    model) echo 2 ;;
    output) echo 3 ;;
    console) echo 4 ;;
    app) echo 5 ;;
    bootdesk | livedsk) echo 6 ;;
    tools) echo 3 ;; # qbmodel: model and output (and the platform below)
    *) echo "" ;;
  esac
}

# includes FILE: the quoted includes of FILE, one a line.
includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

declare -A support_rank=()
# header_rank PATH: the layer a quoted include brings in ("" for none).
header_rank() {
  local path=$1
  case "$path" in
    tests/support/*)
      if [[ -z ${support_rank[$path]+set} ]]; then
        support_rank[$path]=0 # guards a cycle while it is walked
        local best=0 inc r
        if [[ -f $path ]]; then
          while IFS= read -r inc; do
            r=$(header_rank "$inc")
            [[ -n $r && $r -gt $best ]] && best=$r
          done < <(includes "$path")
        fi
        support_rank[$path]=$best
      fi
      echo "${support_rank[$path]}"
      ;;
    tests/*/*) # a fixture of a layer's tests counts at that layer
      local layer=${path#tests/}
      rank "${layer%%/*}"
      ;;
    */*) rank "${path%%/*}" ;;
    *) echo "" ;;
  esac
}

failures=0
# check FILE LAYER_NAME: report every include of FILE above LAYER_NAME.
check() {
  local file=$1 own inc r
  own=$(rank "$2")
  [[ -z $own ]] && return 0
  while IFS= read -r inc; do
    r=$(header_rank "$inc")
    if [[ -n $r && $r -gt $own ]]; then
      echo "layer: $file ($2) includes $inc" >&2
      failures=$((failures + 1))
    fi
  done < <(includes "$file")
}

while IFS= read -r file; do
  case "$file" in
    tests/support/* | tests/fuzz/* | tests/package/*) ;; # shared or whole-program
    tests/*/*) layer=${file#tests/}; check "$file" "${layer%%/*}" ;;
    */*) check "$file" "${file%%/*}" ;;
  esac
done < <(git ls-files '*.cpp' '*.h')

if ((failures > 0)); then
  echo "check-layers: $failures include(s) run up a layer" >&2
  exit 1
fi
echo "check-layers: every include runs down"
