#!/usr/bin/env bash
# Starts BOOTDESK or LIVEDSK on the sample models in a fresh demo/ folder,
# with a port table that captures LPT1 into demo/lpt1.prn.
set -euo pipefail
program=${1:-livedsk}
top=$(cd "$(dirname "$0")/.." && pwd)
demo="$top/demo"
rm -rf "$demo"
mkdir -p "$demo/config/quillarbridge"
shopt -s nullglob nocaseglob
case "$program" in
  bootdesk) models=("$top"/build/examples/*.sta "$top"/build/examples/*.gap) ;;
  *)        models=("$top"/build/examples/*.ste) ;;
esac
if [ ${#models[@]} -eq 0 ]; then
  echo "no sample models in build/examples: run 'make build' first" >&2
  exit 1
fi
cp "${models[@]}" "$demo/"
cat > "$demo/config/quillarbridge/ports" <<PORTS
# Demo port table: LPT1 is captured into a file in this folder.
LPT1 = file:$demo/lpt1.prn
PORTS
echo "Demo folder: $demo (LPT1 is captured into $demo/lpt1.prn)"
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "make demo needs a terminal (80 x 24 or larger) to start $program." >&2
  exit 0
fi
cd "$demo"
XDG_CONFIG_HOME="$demo/config" exec "$top/build/bin/$program"
