#!/usr/bin/env bash
# Labels: fuzz
# Runs the parallel deflate's fuzz target for a short while: any
# input whose parallel stream differs from zlib's single stream fails.
#   tests/scripts/deflate_fuzz_smoke.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: deflate_fuzz_smoke.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_targets.bash"
require_fuzz_targets "$build" deflate_parallel_fuzz
out=$fuzz_out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds"
printf '\x05\x03\x01<color name="text_normal">#ff00aa</color>\n' > "$work/seeds/xml"
printf '\x0f\x07\x02the quick brown fox jumps over the lazy dog and the cat\n' > "$work/seeds/words"
printf '\x00\x00\x00aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' > "$work/seeds/runs"
head -c 600 /dev/urandom > "$work/seeds/noise"
cd "$work"
"$out/deflate_parallel_fuzz" -max_total_time="$seconds" -max_len=2048 -timeout=30 -print_final_stats=1 \
  "$work/corpus" "$work/seeds"
