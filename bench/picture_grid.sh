#!/usr/bin/env bash
# A component of 3,000 small PNGs on the 图片 page: the first screen of
# thumbnails and all of them, made on every core, against decoding and
# reducing the same files one after another on one thread.
set -euo pipefail
build=${1:-build}
program="$build/bench/picture_grid_qt_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-grid-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" make "$work"
project="$work/Grid"

first=""; all=""; wait_ms=""; peak=0
for run in 1 2 3; do
  output=$("$program" show "$project" 2>/dev/null)
  grep -v '^RESULT' <<< "$output"
  read -r _ run_first run_all run_wait run_peak < <(grep '^RESULT' <<< "$output")
  if [[ -z "$all" ]] || (( $(echo "$run_all < $all" | bc -l) )); then
    first=$run_first; all=$run_all; wait_ms=$(echo "$run_wait * 1000" | bc -l)
  fi
  (( run_peak > peak )) && peak=$run_peak
done
peer=""; peer_peak=0
for run in 1 2 3; do
  read -r _ seconds run_peak _ < <("$program" serial "$project" 2>/dev/null | grep '^RESULT')
  if [[ -z "$peer" ]] || (( $(echo "$seconds < $peer" | bc -l) )); then peer=$seconds; fi
  (( run_peak > peer_peak )) && peer_peak=$run_peak
done
printf 'first screen %.3f s, all thumbnails %.3f s (best of 3), longest wait for input %.1f ms\n' "$first" "$all" "$wait_ms"
echo "ROW|3,000 PNGs on the 图片 page: all thumbnails (first screen $(printf '%.3f' "$first") s, input waited at most $(printf '%.0f' "$wait_ms") ms)|$all|the same files decoded and reduced on one thread (Qt)|$peer|$peak|$peer_peak"
