#!/usr/bin/env bash
# Makes a theme of about 100 MB with 40 style components and times unpacking
# and packing it, ours against Info-ZIP's unzip and zip -r -8 doing the same work.
# Usage: bench/package.sh [BUILD_FOLDER]   (the folder holding bench/package_bench)
# UNPACK_ONLY=1 times the unpacks alone. THEME_SCALE=N makes every file and the
# number of pictures N times as large (10: about 1 GB); AT_ALL_CORES=1 times ours
# at all cores against the floors alone.
set -euo pipefail

build=${1:-build}
bench="$build/bench/package_bench"
[[ -x $bench ]] || { echo "no $bench: build the project first" >&2; exit 1; }
for tool in unzip zip python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-package-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
project="$work/source/Bench"

# Pictures are mostly incompressible, style files and fonts compress well; the
# mix is that of a real theme. Seeded, so every run measures the same bytes.
python3 - "$project" "${THEME_SCALE:-1}" <<'PY'
import os, random, sys
root = sys.argv[1]
scale = int(sys.argv[2])
rng = random.Random(20240601)

def write(path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)

def picture(size):
    # A header, noise, and flat runs like the areas of one colour in real artwork.
    chunks, total = [b"\x89PNG\r\n\x1a\n"], 8
    while total < size:
        if rng.random() < 0.7:
            n = rng.randint(200, 4000); chunks.append(rng.randbytes(n))
        else:
            n = rng.randint(100, 2000); chunks.append(bytes([rng.randrange(256)]) * n)
        total += n
    return b"".join(chunks)[:size]

def style_file(entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<MIUI_Theme_Values>"]
    for i in range(entries):
        lines.append('    <color name="color_%d">#ff%06x</color>' % (i, rng.randrange(1 << 24)))
    lines.append("</MIUI_Theme_Values>")
    return "\r\n".join(lines).encode()

write("description.xml", b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8"?>\r\n<MIUI-Theme>\r\n'
      b"    <title>Bench</title>\r\n</MIUI-Theme>")
for name in ("default_wallpaper.jpg", "default_lock_wallpaper.jpg"):
    write("wallpaper/" + name, rng.randbytes(scale * (4 << 20)))
write("boots/bootanimation.zip", rng.randbytes(scale * (8 << 20)))
font = b"".join(rng.randbytes(64) + bytes(192) for _ in range(scale * (6 << 20) // 256))
write("fonts/Roboto-Regular.ttf", font)
for i in range(2):
    write("ringtones/ring%d.ogg" % i, rng.randbytes(scale * (3 << 20)))
for i in range(5):
    write("preview/preview_%d.jpg" % i, rng.randbytes(400 << 10))
for c in range(40):
    component = "com.example.app%02d" % c
    write(component + "/theme_values.xml", style_file(400 * scale))
    for p in range(24 * scale):
        write("%s/res/drawable-xhdpi/icon_%02d.png" % (component, p), picture(rng.randint(45 << 10, 110 << 10)))
PY

"$bench" "$work" "$project"
