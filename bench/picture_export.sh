#!/usr/bin/env bash
# Exporting a 245 MB 8000 by 8000 PNG from the 图片 page in the real main
# window, the picture read and written on a worker while the window answers,
# as its file and as bytes held by an unsaved replacement, against reading the
# same file and writing it on one thread, as a window that did it in its click
# handler would.
set -euo pipefail
build=${1:-build}
program="$build/bench/picture_export_qt_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-export-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" make "$work"
source="$work/Big/com.android.systemui/res/drawable-xxhdpi/bg.png"
size=$(stat -c %s "$source")

for held in file memory; do
  best=""; wait_ms=""; peak=0
  for run in 1 2 3; do
    output=$("$program" export "$work/Big" "$work/out-$held.png" "$held" 2>/dev/null)
    grep -v '^RESULT' <<< "$output"
    read -r _ seconds run_wait run_peak < <(grep '^RESULT' <<< "$output")
    if [[ -z "$best" ]] || (( $(echo "$seconds < $best" | bc -l) )); then best=$seconds; wait_ms=$(echo "$run_wait * 1000" | bc -l); fi
    (( run_peak > peak )) && peak=$run_peak
  done
  declare "best_$held=$best" "wait_$held=$wait_ms" "peak_$held=$peak"
done
peer=""; peer_peak=0
for run in 1 2 3; do
  read -r _ seconds run_peak < <("$program" copy "$source" "$work/copy.png" 2>/dev/null | grep '^RESULT')
  if [[ -z "$peer" ]] || (( $(echo "$seconds < $peer" | bc -l) )); then peer=$seconds; fi
  (( run_peak > peer_peak )) && peer_peak=$run_peak
done
for held in file memory; do
  best="best_$held"; wait_ms="wait_$held"; peak="peak_$held"
  printf 'png %s bytes from %s: exported in %.3f s (best of 3), longest wait for input %.1f ms, peak %d KiB\n' \
    "$size" "$held" "${!best}" "${!wait_ms}" "${!peak}"
done
printf 'read and written on one thread: %.3f s (best of 3), peak %d KiB\n' "$peer" "$peer_peak"
echo "ROW|export an 8000×8000 PNG of $((size / 1000000)) MB from the 图片 page (input waited at most $(printf '%.0f' "$wait_file") ms)|$best_file|the file read and written whole on one thread|$peer|$peak_file|$peer_peak"
