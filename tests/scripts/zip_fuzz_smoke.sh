#!/usr/bin/env bash
# Labels: fuzz
# Runs the archive reader's fuzz target for a short while on the
# seed corpus: a crash, a leak or a write outside the target folder fails.
#   tests/scripts/zip_fuzz_smoke.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: zip_fuzz_smoke.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_targets.bash"
require_fuzz_targets "$build" zip_reader_fuzz
out=$fuzz_out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$repo/fuzz/zip_seed_corpus.sh" "$work/seeds"
mkdir -p "$work/corpus"
cd "$work"
"$out/zip_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -dict="$repo/fuzz/zip_reader.dict" "$work/corpus" "$work/seeds"
