#!/usr/bin/env bash
# Typing into the entry list's search box over a 20,000-entry component whose
# names share long prefixes: the worst time from a keystroke to the filtered,
# painted list, against Python filtering the same rows the same way (name or
# value, without case) for the same keystrokes.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-filter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
project="$work/Big"
words=(com_android_settings_preference_title color_text_secondary 12dp xyz)

python3 - "$project" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)
component = os.path.join(root, "com.android.settings")
os.makedirs(component)
with open(os.path.join(root, "description.xml"), "wb") as f:
    f.write(b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8"?>\r\n<MIUI-Theme>\r\n    <title>Big</title>\r\n</MIUI-Theme>')
kinds = ["color", "dimen", "string", "integer", "bool", "drawable"]
parts = ["preference", "title", "summary", "text", "secondary", "primary", "background", "divider", "icon", "switch"]
lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<MIUI_Theme_Values>"]
for i in range(20000):
    kind = kinds[i % len(kinds)]
    name = "com_android_settings_" + "_".join(rng.choice(parts) for _ in range(3)) + "_%05d" % i
    value = {"color": "#ff%06x" % rng.randrange(1 << 24), "dimen": "%ddp" % rng.randrange(64),
             "drawable": "@drawable/" + rng.choice(parts)}.get(kind, "value_%d" % i)
    lines.append('    <%s name="%s">%s</%s>' % (kind, name, value, kind))
lines.append("</MIUI_Theme_Values>")
with open(os.path.join(component, "theme_values.xml"), "wb") as f:
    f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode())
PY

output=$("$build/bench/entry_filter_qt_bench" "$project" "${words[@]}" 2>"$work/err"); cat "$work/err" >&2
grep -v '^RESULT' <<< "$output"
read -r _ worst median peak < <(grep '^RESULT' <<< "$output")
read -r peer_worst peer_peak < <(python3 - "$project" "${words[@]}" <<'PY'
import re, resource, sys, time
root, words = sys.argv[1], sys.argv[2:]
text = open(root + "/com.android.settings/theme_values.xml", encoding="utf-8-sig").read()
rows = [(n.lower(), v.lower()) for n, v in re.findall(r'name="([^"]*)">([^<]*)<', text)]
worst = 0.0
for word in words:
    for typed in [word[:n] for n in range(1, len(word) + 1)] + [word[:n] for n in range(len(word) - 1, -1, -1)]:
        start = time.perf_counter()
        needle = typed.lower()
        shown = [i for i, (n, v) in enumerate(rows) if needle in n or needle in v]
        worst = max(worst, time.perf_counter() - start)
print("%.6f %d" % (worst, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
PY
)
echo "worst keystroke $worst s, median $median s over 20,000 rows"
echo "ROW|filter 20,000 entries per keystroke (worst)|$worst|Python list filter of the same rows|$peer_worst|$peak|$peer_peak"
