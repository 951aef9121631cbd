#!/usr/bin/env bash
# Runs the given test program a second time as an ordinary user, limited to
# the suites that touch files: root passes permission checks that an ordinary
# user fails, so these suites must pass both ways.
# Usage: run_as_nobody.sh TEST_PROGRAM GTEST_FILTER [VAR=VALUE...]
set -euo pipefail
program=$1
filter=$2
shift 2

if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: already an ordinary user, so the plain run covers these suites as one"
  exit 77
fi
command -v setpriv > /dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }

user=nobody
group=$(id -gn "$user")
as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)

# The build tree may sit where the user cannot reach (/root): the program is
# copied into a scratch folder that the user owns.
scratch=$(mktemp -d /tmp/quillora-unprivileged.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tmp" "$scratch/home"
cp "$program" "$scratch/tests"
# Helper programs the tests start sit beside them and go along.
helper="$(dirname "$program")/folder_swapper"
[ -x "$helper" ] && cp "$helper" "$scratch/folder_swapper"
chmod 0755 "$scratch" "$scratch/tests"
chown -R "$user:$group" "$scratch"

if [ "$("${as_user[@]}" id -u)" = 0 ]; then
  echo "setpriv did not drop root"
  exit 1
fi

cd "$scratch"
mkdir -m 0700 "$scratch/runtime"; chown "$user:$group" "$scratch/runtime"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
  QUILLORA_TEST_TMP="$scratch/tmp" QUILLORA_TEST_ARTIFACTS="$scratch/artifacts" "$@" \
  "$scratch/tests" --gtest_filter="$filter" --gtest_brief=1
