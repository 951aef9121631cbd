#!/usr/bin/env bash
# Labels: fuzz
# Runs the fuzz targets of the text readers and the picture decoder, each for a
# short while on its seeds: a crash, a leak, undefined behaviour or a
# broken round trip fails. (The archive reader has zip_fuzz_smoke.sh.)
#   tests/scripts/fuzz_smoke.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: fuzz_smoke.sh BUILD_DIR [SECONDS]}
seconds=${2:-15}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
targets=(description_fuzz style_values_fuzz text_fuzz preview_fuzz)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_targets.bash"
require_fuzz_targets "$build" "${targets[@]}"
out=$fuzz_out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$repo/fuzz/text_seed_corpus.sh" "$work/seeds"

# A few pictures: a PCX of each kind the decoder reads, and the leading bytes of
# the other formats the sniffer knows.
python3 - "$work/seeds/preview" <<'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def pcx(name, bits, planes, width, height, data, version=5, tail=b""):
    line = (width * bits + 7) // 8
    line += line % 2
    header = struct.pack("<BBBBHHHHHH", 0x0A, version, 1, bits, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + bytes([0, planes]) + struct.pack("<HH", line, 1) + bytes(58)
    with open(f"{out}/{name}", "wb") as f:
        f.write(header + data + tail)
pcx("mono.pcx", 1, 1, 8, 2, b"\xc4\xaa")
pcx("ega.pcx", 1, 4, 8, 2, b"\xd0\x0f", version=3)
pcx("vga.pcx", 8, 1, 4, 2, b"\xc8\x05", tail=b"\x0c" + bytes(range(256)) * 3)
pcx("rgb.pcx", 8, 3, 2, 2, b"\xcc\x80")
for name, lead in {"png": b"\x89PNG\r\n\x1a\n", "jpeg": b"\xff\xd8\xff\xe0", "gif": b"GIF89a", "bmp": b"BM",
                   "icon": b"\x00\x00\x01\x00", "cursor": b"\x00\x00\x02\x00"}.items():
    with open(f"{out}/{name}", "wb") as f:
        f.write(lead + bytes(24))
PY

status=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  dict=()
  [[ -f $repo/fuzz/$name.dict ]] && dict=(-dict="$repo/fuzz/$name.dict")
  mkdir -p "$work/corpus-$name" "$work/artifacts-$name"
  echo "== $target for ${seconds}s"
  if ! (cd "$work" && "$out/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
          -artifact_prefix="$work/artifacts-$name/" "${dict[@]}" "$work/corpus-$name" "$work/seeds/$name"); then
    echo "$target found a failure; the input that shows it:" >&2
    for found in "$work/artifacts-$name"/*; do
      [[ -f $found ]] && od -A d -t x1 "$found" | head -20 >&2
    done
    status=1
  fi
done
exit $status
