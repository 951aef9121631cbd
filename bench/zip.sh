#!/usr/bin/env bash
# Makes a theme-like tree of about 200 MB and times archive writing and
# extraction against Info-ZIP zip/unzip and pure zlib on the same bytes.
#   bench/zip.sh BUILD_DIR [TREE_FOLDER] [RUNS]
# The tree is made once (default BUILD_DIR/bench-tree) and reused.
set -euo pipefail
build=${1:?usage: bench/zip.sh BUILD_DIR [TREE_FOLDER] [RUNS]}
# Beside the build, so that benchmarks of other checkouts do not share (or remake) it.
tree=${2:-$build/bench-tree}
runs=${3:-3}
bench="$build/bench/zip_bench"
cmake "$build" >/dev/null  # picks up bench sources added since the last configure
make -C "$build" zip_bench >/dev/null

if [[ ! -f "$tree.done" ]]; then
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys

root = sys.argv[1]
r = random.Random(20240611)

def write(path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)

def png(size):  # compressed pixel data: incompressible behind a real signature
    return b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + r.randbytes(max(0, size - 16))

def jpeg(size):
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + r.randbytes(max(0, size - 11))

def xml(size):
    kinds = ["color", "dimen", "integer", "string", "bool", "drawable"]
    lines = ['\ufeff<?xml version="1.0" encoding="utf-8"?>', "<MIUI_Theme_Values>"]
    n, length = 0, 0
    while length < size:
        k = r.choice(kinds)
        value = {"color": "#%08x" % r.getrandbits(32), "dimen": "%ddip" % r.randint(0, 400),
                 "integer": str(r.randint(-9999, 99999)), "string": "label_%d" % r.randint(0, 5000),
                 "bool": r.choice(["true", "false"]), "drawable": "@drawable/icon_%d" % r.randint(0, 900)}[k]
        lines.append('    <%s name="%s_%s_%d">%s</%s>' % (k, r.choice(["text", "bg", "title", "divider", "icon"]),
                                                      r.choice(["normal", "pressed", "dark", "light"]), n, value, k))
        length += len(lines[-1]) + 2
        n += 1
    lines.append("</MIUI_Theme_Values>")
    return "\r\n".join(lines).encode("utf-8")[:size]

def text(size):
    words = "theme wallpaper icon lock screen clock font ringtone preview status bar launcher".split()
    out, length = [], 0
    while length < size:
        out.append(r.choice(words) if r.random() < 0.9 else str(r.randint(0, 10**6)))
        length += len(out[-1]) + 1
    return " ".join(out).encode()[:size]

write("description.xml", xml(900))
# A few large JPEG-like files.
for name in ["wallpaper/default_wallpaper.jpg", "wallpaper/default_lock_wallpaper.jpg",
             "preview/preview_wallpaper_0.jpg", "preview/preview_lockscreen_0.jpg",
             "preview/preview_launcher_0.jpg", "preview/preview_icons_0.jpg"]:
    write(name, jpeg(r.randint(8, 12) * 1024 * 1024))
# Component folders full of PNG-like pictures and XML.
components = ["com.android.contacts", "com.android.mms", "com.android.systemui", "framework-res",
              "com.miui.home", "lockscreen", "icons", "com.android.settings", "com.android.phone"]
total = 0
for c in components:
    write(f"{c}/theme_values.xml", xml(r.randint(200, 600) * 1024))
    for i in range(180):
        depth = r.randint(0, 3)
        folder = "/".join([c, "res"] + [r.choice(["drawable-xhdpi", "drawable-hdpi", "raw", "layout", "anim"])
                                        for _ in range(depth)])
        size = int(r.lognormvariate(9.6, 1.1))
        size = min(size, 600 * 1024)
        write(f"{folder}/pic_{i}.png", png(size))
        total += size
    for i in range(30):
        write(f"{c}/res/values/strings_{i}.xml", xml(r.randint(20, 300) * 1024))
# Hundreds of small files in nested folders.
for i in range(600):
    depth = r.randint(1, 5)
    folder = "/".join(["misc"] + ["d%d" % r.randint(0, 6) for _ in range(depth)])
    write(f"{folder}/note_{i}.txt", text(r.randint(50, 2000)))
# Fonts and a boot animation that is itself an archive (stored).
write("fonts/Roboto-Regular.ttf", r.randbytes(3 * 1024 * 1024) + text(2 * 1024 * 1024))
write("boots/bootanimation.zip", r.randbytes(6 * 1024 * 1024))
write("audioeffect/readme.txt", text(40 * 1024 * 1024))
PY
  touch "$tree.done"
fi

work=$(mktemp -d /tmp/quillora-bench-work.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$bench" "$tree" "$work" "$runs"
