#!/usr/bin/env bash
# Paging through a 100,000-entry list whose drawables name 2,000 pictures: the
# longest a page took from the scroll to its paint, with the thumbnails made
# on workers, against making each page's thumbnails in place before painting
# it (what a window thread that decodes them itself must do), in one run.
set -euo pipefail
build=${1:-build}
program="$build/bench/entry_thumbnails_qt_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-thumbs-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" make "$work"
# Both read from the page cache.
cat "$work"/Thumbs/*/res/drawable-xxhdpi/* > /dev/null
best=""
for run in 1 2 3; do
  output=$("$program" scroll "$work/Thumbs" 2>/dev/null)
  grep -v '^RESULT' <<< "$output"
  read -r _ paint all peak in_place in_place_all < <(grep '^RESULT' <<< "$output")
  if [[ -z "$best" ]] || (( $(echo "$paint < $best" | bc -l) )); then
    best=$paint; best_all=$all; best_peak=$peak; best_in_place=$in_place
  fi
done
echo "ROW|100,000 entries paged through: longest page to paint (every thumbnail in $(printf '%.3f' "$best_all") s)|$best|the same page's thumbnails made in place|$best_in_place|$best_peak|"
