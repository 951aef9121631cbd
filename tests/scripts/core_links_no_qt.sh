#!/usr/bin/env bash
# Labels: fast
# Everything built from the core alone links no Qt library.
set -euo pipefail
build=$1
checked=0
# The benchmarks built from the core alone, as the build lists them.
mapfile -t core_benches < <(sed "s#^#$build/bench/#" "$build/bench/core_programs.txt")
for program in "$build/tests/quillora_core_tests" "${core_benches[@]}"; do
  [[ -x "$program" && -f "$program" ]] || continue
  if ldd "$program" | grep -i 'libQt'; then
    echo "$program links Qt"
    exit 1
  fi
  checked=$((checked + 1))
done
[[ $checked -gt 0 ]] || { echo "nothing to check"; exit 1; }
echo "$checked programs built from the core link no Qt"
