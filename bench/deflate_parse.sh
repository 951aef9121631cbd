#!/usr/bin/env bash
# Our lazy parse and block writer against zlib on the same text and random
# bytes, one thread each.
#   bench/deflate_parse.sh BUILD_DIR [MEGABYTES]
set -euo pipefail
build=${1:?usage: bench/deflate_parse.sh BUILD_DIR [MEGABYTES]}
cmake "$build" >/dev/null
make -C "$build" deflate_parse_bench >/dev/null
"$build/bench/deflate_parse_bench" "${2:-32}"
