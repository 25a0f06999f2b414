#!/usr/bin/env bash
# Install test of the Debian package: builds the .deb from BUILD_DIR with CPack
# (so it never tests a stale package), unpacks it with dpkg -x into a scratch
# root, and checks the installed files: --version and --help of each binary,
# livedsk on the installed samples in tmux from its title to its settings
# grid, quit with F2 and y, and back to the shell prompt, the sample sources, the example port table, the manual pages
# (rendered without warnings) and the qbmodel completion; lintian must find no
# error and no warning in the package, whose copyright file and changelog are
# Debian's own forms.
# Usage: install_test.sh BUILD_DIR. Exits 77 (skipped) when a tool is missing.
set -euo pipefail

build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps tmux man groff lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
socket=qb-pkg-$$
failures=0
cleanup() {
  keys 'exit' Enter 2>/dev/null || true
  for _ in $(seq 20); do
    tmux -L "$socket" has-session -t pkg 2>/dev/null || break
    sleep 0.1
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# ---- Build and unpack ----
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
}
debs=("$tmp"/pkg/quillarbridge_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack made no quillarbridge_*.deb"; exit 1; }
deb=${debs[0]}
root="$tmp/root"
dpkg -x "$deb" "$root"
usr="$root/usr"

for f in bin/bootdesk bin/livedsk bin/qbmodel \
         share/man/man1/bootdesk.1.gz share/man/man1/livedsk.1.gz \
         share/man/man1/qbmodel.1.gz share/man/man5/quillarbridge-ports.5.gz \
         share/bash-completion/completions/qbmodel \
         share/doc/quillarbridge/README.md share/doc/quillarbridge/ports.md \
         share/doc/quillarbridge/model-format.md share/doc/quillarbridge/examples/ports \
         share/quillarbridge/examples/QB2480C.STA share/quillarbridge/examples/QB2480G.GAP \
         share/quillarbridge/examples/QB6100C.STE \
         share/quillarbridge/ansible/example-playbook.yml \
         share/quillarbridge/ansible/library/quillarbridge_settings.py; do
  [ -e "$usr/$f" ] || fail "the package lacks /usr/$f"
done
# Nothing outside /usr, and the dependencies are runtime libraries only.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./$' | grep -v '^\./usr/' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libtinfo6* ]] || fail "Depends lacks libtinfo6: $depends"
[[ $depends == *-dev* ]] && fail "Depends names a development package: $depends"
[ "$(dpkg-deb -f "$deb" Suggests)" = bash-completion ] \
  || fail "Suggests is not bash-completion: $(dpkg-deb -f "$deb" Suggests)"

# ---- Copyright, changelog and lintian ----
doc="$usr/share/doc/quillarbridge"
head -n 1 "$doc/copyright" 2>/dev/null \
  | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format 1.0"
grep -qx 'Copyright: [0-9-]* The Quillarbridge developers' "$doc/copyright" 2>/dev/null \
  || fail "the copyright file does not name The Quillarbridge developers"
version=$(dpkg-deb -f "$deb" Version)
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "changelog.gz is not a gzip file"
first=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1 || true)
[ "$first" = "quillarbridge ($version) unstable; urgency=medium" ] \
  || fail "the changelog's latest entry is not $version: $first"
# lintian warns when run as root; its own findings go to standard output.
if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>"$tmp/lintian.err"; then
  fail "lintian: $(cat "$tmp/lintian.txt" "$tmp/lintian.err")"
fi

# ---- Command line ----
for program in bootdesk livedsk qbmodel; do
  out=$("$usr/bin/$program" --version </dev/null) || fail "$program --version failed"
  [[ $out == *"$program"*0.* ]] || fail "$program --version printed: $out"
  out=$("$usr/bin/$program" --help </dev/null) || fail "$program --help failed"
  grep -qi "usage: $program" <<<"$out" || fail "$program --help shows no usage: $out"
done

# ---- The samples and their sources ----
examples="$usr/share/quillarbridge/examples"
"$usr/bin/qbmodel" check "$examples"/*.STA "$examples"/*.GAP "$examples"/*.STE >/dev/null \
  || fail "qbmodel check refused an installed sample"
cp -r "$examples/sources" "$tmp/sources"
"$usr/bin/qbmodel" build "$tmp/sources/qb2480g.toml" "$tmp/QB2480G.GAP" \
  || fail "the installed source qb2480g.toml does not build"
cmp -s "$tmp/QB2480G.GAP" "$examples/QB2480G.GAP" \
  || fail "the installed source qb2480g.toml does not build the installed QB2480G.GAP"

# ---- livedsk from the package, in tmux, with the example port table ----
work="$tmp/work"
mkdir -p "$work" "$tmp/config/quillarbridge"
cp "$examples"/*.STE "$work/"
cp "$usr/share/doc/quillarbridge/examples/ports" "$tmp/config/quillarbridge/ports"
capture() { tmux -L "$socket" capture-pane -p -t pkg; }
keys() { tmux -L "$socket" send-keys -t pkg "$@"; }
wait_for() {
  for _ in $(seq 100); do
    capture | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $1"
  capture
  return 1
}
tmux -L "$socket" -f /dev/null new-session -d -s pkg -x 80 -y 25 \
  "cd '$work' && env -i HOME='$tmp' PATH='$usr/bin:/usr/bin:/bin' TERM=xterm-256color \
   LANG=C.UTF-8 XDG_CONFIG_HOME='$tmp/config' HISTFILE=/dev/null PS1='qb-prompt\$ ' \
   bash --norc --noprofile -i"
tmux -L "$socket" set-option -t pkg status off >/dev/null
if wait_for 'qb-prompt$'; then
  keys 'livedsk; echo "status=$?"' Enter
  if wait_for "打印机设置工具"; then
    # The printer list, then QB-6100 opens its settings grid straight away.
    wait_for "选择您需要设置的打印机" && sleep 0.3
    keys Enter
    wait_for "F5:排纸" && sleep 0.3
    keys F2
    wait_for "退出吗" && keys y
    wait_for "status=" || true
    screen=$(capture | grep -v '^ *$' || true)
    grep -qx 'status=0' <<<"$screen" || fail "livedsk did not end with status 0: $screen"
    [ "$(tail -n 1 <<<"$screen")" = 'qb-prompt$' ] || fail "the shell prompt did not come back: $screen"
    grep -qF "打印机设置工具" <<<"$screen" && fail "the program's screen stayed after the quit"
  fi
fi

# ---- Manual pages ----
for page in "$usr"/share/man/man?/*.gz; do
  name=$(basename "$page" .gz)
  MANWIDTH=80 man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings.txt" \
    || fail "man -l $name failed"
  grep -q '^NAME' "$tmp/page.txt" || fail "man -l $name rendered no NAME section"
  [ ! -s "$tmp/warnings.txt" ] || fail "man --warnings $name: $(cat "$tmp/warnings.txt")"
done

# ---- Completion ----
complete_words() {
  bash --norc --noprofile -c '
    shopt -s extglob
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _qbmodel; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$usr/share/bash-completion/completions/qbmodel" "$@"
}
# The words are taken whole first: grep -q ending the pipe early would fail it.
subcommands=$(complete_words qbmodel "")
for subcommand in build dump check stream show set send apply diff ports; do
  grep -qx "$subcommand" <<<"$subcommands" || fail "completion lacks $subcommand"
done
[ "$(complete_words qbmodel stream X.STA --h)" = --hex ] || fail "completion of stream --h"
[ "$(complete_words qbmodel build --ch)" = --check ] || fail "completion of build --ch"
(cd "$examples/sources" && complete_words qbmodel build --check qb2480c) | grep -qx qb2480c.toml \
  || fail "completion of the source after build --check"
[ "$(complete_words qbmodel send X.STE --program l)" = livedsk ] || fail "completion of --program"
[ "$(complete_words qbmodel apply X.STA --ch)" = --check ] || fail "completion of apply --ch"
[ "$(complete_words qbmodel show X.STA --prof)" = --profile ] || fail "completion of show --prof"
(cd "$examples" && complete_words qbmodel check QB6100) | grep -qx QB6100C.STE \
  || fail "completion of a model file name"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package install checks passed"
