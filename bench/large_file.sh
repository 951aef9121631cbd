#!/usr/bin/env bash
# compressPath of a tree holding one 300 MB compressible file (prose, style
# values and short incompressible stretches, mixed), and of one holding a
# 40 MB file of random bytes, at all cores against one thread. The files are
# made once beside the build and reused.
set -euo pipefail
build=${1:?usage: bench/large_file.sh BUILD_DIR}
tree="$build/bench-large-file"
cmake "$build" >/dev/null
make -C "$build" large_file_bench >/dev/null
if [[ ! -f "$tree.done" ]]; then
  rm -rf "$tree"
  mkdir -p "$tree/fonts"
  python3 - "$tree/fonts/notes.txt" <<'PY'
import random, sys
r = random.Random(300)
words = ("theme wallpaper icon lock screen clock font ringtone preview status bar launcher "
         "color dimen drawable string integer bool pressed normal dark light").split()
with open(sys.argv[1], "wb") as f:
    written = 0
    while written < 300 * 1000 * 1000:
        kind = r.random()
        if kind < 0.6:
            piece = " ".join(r.choice(words) if r.random() < 0.9 else str(r.randint(0, 10**6)) for _ in range(2000))
            data = piece.encode()
        elif kind < 0.95:
            data = "".join('<color name="%s_%d">#ff%06x</color>\r\n' % (r.choice(words), r.randint(0, 99999),
                           r.randrange(1 << 24)) for _ in range(300)).encode()
        else:
            data = r.randbytes(r.randint(500, 6000))
        f.write(data)
        written += len(data)
PY
  touch "$tree.done"
fi
random="$build/bench-random-file"
if [[ ! -f "$random.done" ]]; then
  rm -rf "$random"
  mkdir -p "$random/wallpaper"
  python3 -c 'import random, sys; open(sys.argv[1], "wb").write(random.Random(40).randbytes(40 * 1000 * 1000))' \
    "$random/wallpaper/default_wallpaper.jpg"
  touch "$random.done"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-large-file.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/large_file_bench" "$tree" "$work"
"$build/bench/large_file_bench" "$random" "$work" "one 40 MB file of random bytes"
