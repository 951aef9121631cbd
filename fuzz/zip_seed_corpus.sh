#!/usr/bin/env bash
# Writes the seed archives for zip_reader_fuzz into OUT_DIR: small archives of the
# shapes the reader meets (stored, deflated, folder entries, timestamp fields, data
# descriptors, comments) and a few it must refuse, from Python's zipfile, from
# Info-ZIP zip and bsdtar where installed, and built byte by byte.
#   fuzz/zip_seed_corpus.sh OUT_DIR
set -euo pipefail
out=${1:?usage: zip_seed_corpus.sh OUT_DIR}
mkdir -p "$out"

python3 - "$out" <<'PY'
import io, struct, sys, zipfile, zlib

out = sys.argv[1]

def save(name, data):
    with open(f"{out}/{name}.zip", "wb") as f:
        f.write(data)

def made_by_zipfile(entries, unseekable=False, comment=b""):
    buffer = io.BytesIO()
    class Unseekable(io.RawIOBase):
        def writable(self): return True
        def write(self, b): return buffer.write(b)
    target = Unseekable() if unseekable else buffer
    with zipfile.ZipFile(target, "w") as z:
        for name, data, method, attributes in entries:
            info = zipfile.ZipInfo(name, date_time=(2012, 3, 4, 5, 6, 8))
            info.compress_type = method
            info.external_attr = attributes
            z.writestr(info, data)
        z.comment = comment
    return buffer.getvalue()

FILE, FOLDER = 0x81800020, 0x41C00010
text = b"<color name=\"a\">#ff000000</color>\r\n" * 20
save("stored", made_by_zipfile([("a.txt", b"hello", zipfile.ZIP_STORED, FILE)]))
save("deflated", made_by_zipfile([("description.xml", text, zipfile.ZIP_DEFLATED, FILE)]))
save("folders", made_by_zipfile([("d/", b"", zipfile.ZIP_STORED, FOLDER),
                                 ("d/e/", b"", zipfile.ZIP_STORED, 0x10),
                                 ("d/e/f.bin", bytes(range(256)), zipfile.ZIP_DEFLATED, FILE),
                                 ("g.txt", b"", zipfile.ZIP_STORED, FILE)]))
save("descriptor", made_by_zipfile([("x.txt", text, zipfile.ZIP_DEFLATED, FILE),
                                    ("y.txt", b"plain", zipfile.ZIP_STORED, FILE)], unseekable=True))
save("comment", made_by_zipfile([("c.txt", b"c", zipfile.ZIP_STORED, FILE)], comment=b"PK\x05\x06 inside"))
save("backslash", made_by_zipfile([("sub\\", b"", zipfile.ZIP_STORED, 0x10),
                                   ("sub\\in.txt", b"in", zipfile.ZIP_STORED, FILE)]))
# Byte by byte: the form this program writes, with its "UT" fields.
def ours(entries):
    body, directory = b"", b""
    for name, data, method in entries:
        packed = zlib.compress(data, 8)[2:-4] if method == 8 else data if method == 0 else b"BZh9"
        crc = zlib.crc32(data)
        flags = 2 if method == 8 else 0
        attributes = FOLDER if name.endswith(b"/") else FILE
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0x5000, 0x3A8F, crc,
                            len(packed), len(data), len(name), 17)
        ut = struct.pack("<HHBIII", 0x5455, 13, 7, 1300000000, 1300000001, 1300000002)
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x0B17, 20, flags, method, 0x5000, 0x3A8F,
                              crc, len(packed), len(data), len(name), 9, 0, 0, 0, attributes, len(body))
        directory += central + name + struct.pack("<HHBI", 0x5455, 5, 7, 1300000000)
        body += local + name + ut + packed
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    return body + directory + end

save("ours", ours([(b"a.txt", text, 8), (b"sub/", b"", 0), (b"sub/b.zip", b"PK\x03\x04", 0)]))
save("unsafe", ours([(b"ok.txt", b"ok", 0), (b"../x.txt", b"x", 0), (b"a\\..\\..\\y", b"y", 0)]))
save("method12", ours([(b"a", b"a", 0), (b"b", b"b", 8), (b"c", b"c", 12)]))
save("cjk", ours([("\u5b57\u4f53/".encode("gb18030"), b"", 0), ("\u5b57\u4f53/\u4e57.txt".encode("gb18030"), b"x", 8)]))
link = made_by_zipfile([("l", b"../../outside", zipfile.ZIP_STORED, 0xA1FF0000),
                        ("l/evil.txt", b"evil", zipfile.ZIP_STORED, FILE)])
save("link", link)

# Bombs and lies: many central entries sharing one local header, data running
# into the next entry, a size that lies, and a name flagged UTF-8.
def sharing(copies):
    single = ours([(b"a.bin", b"z" * 4000, 8)])
    at = struct.unpack("<I", single[-6:-2])[0]
    central = single[at:-22]
    directory = b"".join(central[:46] + b"c%04d" % i + central[51:] for i in range(copies))
    return single[:at] + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, copies, copies, len(directory), at, 0)
save("shared-header", sharing(64))
overlap = bytearray(ours([(b"a.txt", b"aaaa", 0), (b"b.txt", b"bbbb", 0)]))
overlap[28] = 60  # the first entry's extra field swallows the second entry's header
save("overlap", bytes(overlap))
lying = bytearray(ours([(b"big.txt", b"x" * 3000, 8)]))
at = struct.unpack("<I", lying[-6:-2])[0]
lying[at + 24:at + 28] = struct.pack("<I", 100)  # declares 100 bytes, inflates to 3000
lying[22:26] = struct.pack("<I", 100)
save("lying-size", bytes(lying))
flagged = bytearray(ours([("\u4e2d\u6587\u7ec4\u4ef6/a.txt".encode("utf-8"), b"u", 0)]))
flagged[6] |= 0x08  # bit 11, in the local and the central header
at = struct.unpack("<I", flagged[-6:-2])[0]
flagged[at + 9] |= 0x08
save("utf8-flag", bytes(flagged))
PY

# Archives of other tools, where they are installed.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/wallpaper" "$tree/src/empty"
printf '<theme>\r\n  <title>t</title>\r\n</theme>\r\n' > "$tree/src/description.xml"
head -c 300 /dev/zero | tr '\0' 'x' > "$tree/src/wallpaper/w.jpg"
if command -v zip >/dev/null; then
  (cd "$tree/src" && zip -q -r -9 "$out/infozip.zip" . && zip -q -r -D "$out/infozip-nofolders.zip" .)
fi
if command -v bsdtar >/dev/null; then
  (cd "$tree/src" && bsdtar --format zip -cf "$out/bsdtar.zip" .)
fi
echo "seeds in $out: $(ls "$out" | wc -l)"
