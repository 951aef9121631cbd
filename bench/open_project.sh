#!/usr/bin/env bash
# A project of 200 components, one with a 20,000-entry theme_values.xml:
# opening it and loading that component, against Python's C-accelerated XML
# parser listing the same folder and parsing the same file.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-open-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
project="$work/Big"

python3 - "$project" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
os.makedirs(root)
with open(os.path.join(root, "description.xml"), "wb") as f:
    f.write(b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8"?>\r\n<MIUI-Theme>\r\n    <title>Big</title>\r\n</MIUI-Theme>')
for i in range(199):
    os.makedirs(os.path.join(root, "com.example.app%03d" % i))
big = os.path.join(root, "com.example.big")
os.makedirs(big)
kinds = ["color", "dimen", "string", "integer", "bool", "drawable", "item"]
lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<MIUI_Theme_Values>"]
for i in range(20000):
    kind = kinds[i % len(kinds)]
    value = "#ff%06x" % rng.randrange(1 << 24) if kind == "color" else "value_%d" % i
    lines.append('    <%s name="entry_%05d">%s</%s>' % (kind, i, value, kind))
lines.append("</MIUI_Theme_Values>")
with open(os.path.join(big, "theme_values.xml"), "wb") as f:
    f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode())
PY

best() { sort -n | head -1; }
ours_open=(); ours_load=(); peak=0
for run in 1 2 3; do
  output=$("$build/bench/open_project_qt_bench" "$project" 2>/dev/null)
  grep -v '^RESULT' <<< "$output"
  read -r _ open load peak < <(grep '^RESULT' <<< "$output")
  ours_open+=("$open"); ours_load+=("$load")
done
read -r peer_seconds peer_peak < <(python3 - "$project" <<'PY'
import os, resource, sys, time
import xml.etree.ElementTree as ET
root = sys.argv[1]
best = None
for _ in range(3):
    start = time.perf_counter()
    folders = [e.name for e in os.scandir(root) if e.is_dir(follow_symlinks=False)]
    entries = list(ET.parse(os.path.join(root, "com.example.big", "theme_values.xml")).getroot())
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print("%.6f %d" % (best, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
PY
)
open_best=$(printf '%s\n' "${ours_open[@]}" | best)
load_best=$(printf '%s\n' "${ours_load[@]}" | best)
total=$(echo "$open_best + $load_best" | bc -l)
echo "open $open_best s, load of 20,000 entries into the list $load_best s (best of 3)"
echo "ROW|open a 200-component project and load 20,000 entries|$total|Python os.scandir + ElementTree parse|$peer_seconds|$peak|$peer_peak"
