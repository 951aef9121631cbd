#!/usr/bin/env bash
# Undoing, then redoing, 200 deletes on a 100,000-entry list as the style page
# shows it (nothing searched, a search that keeps every row, one that keeps a
# handful, sorted by name), against Python putting the same rows back into and
# out of a list at the same places.
set -euo pipefail
build=${1:-build}
rows=100000
steps=200
read -r peer_undo peer_redo peer_peak < <(python3 - "$rows" "$steps" <<'PY'
import random, resource, sys, time
rows, steps = int(sys.argv[1]), int(sys.argv[2])
entries = [("com_android_settings_preference_title_%d" % i, "color", "#ff%d" % (100000 + i), "") for i in range(rows)]
r = random.Random(7)
done = []
for _ in range(steps):
    row = r.randrange(len(entries))
    done.append((row, entries.pop(row)))
start = time.perf_counter()
for row, entry in reversed(done):
    entries.insert(row, entry)
undo = time.perf_counter() - start
start = time.perf_counter()
for row, _ in done:
    entries.pop(row)
redo = time.perf_counter() - start
print("%.6f %.6f %d" % (undo, redo, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
PY
)
declare -A shown=([plain]="" [most]=", searched, every row shown" [few]=", searched, 11 rows shown"
                  [sort]=", sorted by name")
for mode in plain most few sort; do
  output=$("$build/bench/entry_undo_qt_bench" "$rows" "$steps" "$mode" 2>/dev/null)
  grep -v '^RESULT' <<< "$output"
  read -r _ undo redo peak < <(grep '^RESULT' <<< "$output")
  echo "ROW|undo $steps deletes on a $rows-entry list${shown[$mode]}|$undo|Python list.insert of the same rows|$peer_undo|$peak|$peer_peak"
  echo "ROW|redo $steps deletes on a $rows-entry list${shown[$mode]}|$redo|Python list.pop of the same rows|$peer_redo|$peak|$peer_peak"
done
