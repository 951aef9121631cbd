#!/usr/bin/env bash
# The package benchmark on a theme of about 1 GB: ours at all cores against the
# floors of the same bytes (deflate, or inflate + CRC and a plain copy, spread
# over the cores), once.
set -euo pipefail
THEME_SCALE=10 AT_ALL_CORES=1 exec "$(dirname "$0")/package.sh" "$@"
