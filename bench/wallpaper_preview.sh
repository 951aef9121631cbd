#!/usr/bin/env bash
# First paint of an 8000 by 8000 wallpaper (a JPEG, then a PNG) in the real
# main window, the picture decoded on a worker, against decoding the same
# file whole on one thread, as a plain viewer does.
set -euo pipefail
build=${1:-build}
program="$build/bench/wallpaper_preview_qt_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-wallpaper-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" make "$work"

for format in jpeg png; do
  project="$work/$format"
  size=$(stat -c %s "$project/wallpaper/default_wallpaper.jpg")
  best=""; wait_ms=""; peak=0
  for run in 1 2 3; do
    read -r _ paint wait run_peak < <("$program" show "$project" 2>/dev/null | grep '^RESULT')
    if [[ -z "$best" ]] || (( $(echo "$paint < $best" | bc -l) )); then best=$paint; wait_ms=$(echo "$wait * 1000" | bc -l); fi
    (( run_peak > peak )) && peak=$run_peak
  done
  peer=""; peer_peak=0
  for run in 1 2 3; do
    read -r _ seconds run_peak _ < <("$program" whole "$project/wallpaper/default_wallpaper.jpg" 2>/dev/null | grep '^RESULT')
    if [[ -z "$peer" ]] || (( $(echo "$seconds < $peer" | bc -l) )); then peer=$seconds; fi
    (( run_peak > peer_peak )) && peer_peak=$run_peak
  done
  printf '%s %s bytes: first paint %.3f s (best of 3), longest wait for input %.1f ms, peak %d KiB\n' \
    "$format" "$size" "$best" "$wait_ms" "$peak"
  echo "ROW|first paint of an 8000×8000 ${format^^} wallpaper (input waited at most $(printf '%.0f' "$wait_ms") ms)|$best|the file decoded whole on one thread (Qt)|$peer|$peak|$peer_peak"
done
