#!/usr/bin/env bash
# Runs the CUPS queue tests ($1, a gtest binary) against a private scheduler.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/cups_lib.sh"
if ! cups_available; then
  echo "cupsd or lpadmin is not installed (Debian cups-daemon, cups-client): skipped"
  exit 77
fi
cups_start || exit 1
export CUPS_TEST_DIR
"$1"
rc=$?
cups_stop
exit $rc
