#!/usr/bin/env bash
# Labels: slow
# The whole cycle in a real window: a plain X server, no window manager, xcb.
set -euo pipefail
build=$1
export QT_QPA_PLATFORM=xcb
export QUILLORA_TEST_TMP="$build/test-tmp"
exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/quillora_e2e_tests"
