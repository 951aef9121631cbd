#!/usr/bin/env bash
# Labels: fast
# The desktop's view of the program: the MIME type of theme packages as
# shared-mime-info compiles it, and the desktop entry that install-desktop-entry
# writes for an installed program folder.
#   tests/scripts/desktop_entry.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: desktop_entry.sh BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
for tool in xmllint update-mime-database; do
  command -v "$tool" > /dev/null || { echo "SKIPPED: $(basename "$0"): $tool is not installed (scripts/install-deps --tests installs it)"; exit 77; }
done
work=$(mktemp -d "${QUILLORA_TEST_TMP:-/tmp}/desktop_entry.sh-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

xmllint --noout "$repo/assets/quillora-mime.xml" || fail "the MIME file is not well-formed XML"

# Compiled on its own, it must give no warning and the glob, magic and parent type.
mkdir -p "$work/mime/packages"
cp "$repo/assets/quillora-mime.xml" "$work/mime/packages/quillora.xml"
warnings=$(XDG_DATA_HOME="$work" update-mime-database "$work/mime" 2>&1) || fail "update-mime-database failed: $warnings"
[[ -z "$warnings" ]] || fail "update-mime-database warns: $warnings"
grep -qx '50:application/x-theme-package:\*.mtz' "$work/mime/globs2" || fail "glob: $(cat "$work/mime/globs2")"
grep -qx 'application/x-theme-package application/zip' "$work/mime/subclasses" || fail "not a kind of ZIP"
grep -q 'application/x-theme-package' "$work/mime/magic" || fail "no magic entry"
grep -qaF $'PK\x03\x04' "$work/mime/magic" || fail "magic bytes"
grep -q '^application/x-theme-package$' "$work/mime/types" || fail "types"

# The Exec and Icon values as a desktop reads them back: string escapes first,
# then Exec's quoting and field codes.
read_entry() {  # FILE KEY
  python3 - "$1" "$2" <<'PY'
import sys
key = sys.argv[2]
line = next(l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l.startswith(key + "="))
raw, value, i = line[len(key) + 1:], "", 0
while i < len(raw):
    if raw[i] == "\\" and i + 1 < len(raw):
        value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(raw[i + 1], "\\" + raw[i + 1]); i += 2
    else:
        value += raw[i]; i += 1
if key == "Exec":
    args, word, quoted, i = [], None, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and value[i + 1] in '"`$\\': word += value[i + 1]; i += 2; continue
        if c == '"': quoted = not quoted; word = word or ""; i += 1; continue
        if c == " " and not quoted:
            if word is not None: args.append(word)
            word = None; i += 1; continue
        if c == "%":
            assert value[i + 1] in "%f", value
            word = (word or "") + ("%" if value[i + 1] == "%" else "<file>"); i += 2; continue
        word = (word or "") + c; i += 1
    if word is not None: args.append(word)
    value = "|".join(args)
print(value)
PY
}

# An installed program folder writes its entry and registers the type for the
# installing user; its path may hold what a shell or a desktop entry treats as special.
folder="$work/my \$HOME's \"Quillora\" & more | 100%"
XDG_DATA_HOME="$work/installed-data" cmake --install "$build" --prefix "$folder" > /dev/null
[[ "$(read_entry "$folder/quillora.desktop" Exec)" == "$folder/quillora|<file>" ]] ||
  fail "installed entry's Exec: $(grep Exec "$folder/quillora.desktop")"
grep -qx '50:application/x-theme-package:\*.mtz' "$work/installed-data/mime/globs2" ||
  fail "cmake --install did not register the MIME type"
moved="$work/a\\b"
cp -r "$folder" "$moved"
for program in "$folder" "$moved"; do
  rm -rf "$work/data"
  XDG_DATA_HOME="$work/data" "$program/install-desktop-entry" > /dev/null
  entry="$work/data/applications/quillora.desktop"
  [[ "$(read_entry "$entry" Exec)" == "$program/quillora|<file>" ]] || fail "Exec with %f: $(grep Exec "$entry")"
  [[ "$(read_entry "$entry" Icon)" == "$program/quillora.svg" ]] || fail "Icon: $(grep Icon "$entry")"
  grep -qx 'MimeType=application/x-theme-package;' "$entry" || fail "MimeType: $(cat "$entry")"
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
  fi
  grep -qx '50:application/x-theme-package:\*.mtz' "$work/data/mime/globs2" || fail "the user's MIME database"
done

[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "desktop entry and MIME type: all cases passed"
