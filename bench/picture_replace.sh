#!/usr/bin/env bash
# Replacing a picture on the 图片 page with a 245 MB 8000 by 8000 PNG in the
# real main window, the file read and made ready on a worker while the window
# answers, against reading and decoding the same file on one thread, as a
# window that did it in its click handler would.
set -euo pipefail
build=${1:-build}
program="$build/bench/picture_replace_qt_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-replace-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" make "$work"
chosen="$work/chosen.png"
size=$(stat -c %s "$chosen")

best=""; wait_ms=""; peak=0
for run in 1 2 3; do
  output=$("$program" replace "$work/Big" "$chosen" 2>/dev/null)
  grep -v '^RESULT' <<< "$output"
  read -r _ seconds run_wait run_peak < <(grep '^RESULT' <<< "$output")
  if [[ -z "$best" ]] || (( $(echo "$seconds < $best" | bc -l) )); then best=$seconds; wait_ms=$(echo "$run_wait * 1000" | bc -l); fi
  (( run_peak > peak )) && peak=$run_peak
done
peer=""; peer_peak=0
for run in 1 2 3; do
  read -r _ seconds run_peak _ < <("$program" whole "$chosen" 2>/dev/null | grep '^RESULT')
  if [[ -z "$peer" ]] || (( $(echo "$seconds < $peer" | bc -l) )); then peer=$seconds; fi
  (( run_peak > peer_peak )) && peer_peak=$run_peak
done
printf 'png %s bytes: replaced in %.3f s (best of 3), longest wait for input %.1f ms, peak %d KiB\n' \
  "$size" "$best" "$wait_ms" "$peak"
echo "ROW|replace a picture on the 图片 page with an 8000×8000 PNG of $((size / 1000000)) MB (input waited at most $(printf '%.0f' "$wait_ms") ms)|$best|the file read and decoded whole on one thread (Qt)|$peer|$peak|$peer_peak"
