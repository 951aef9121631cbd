#!/usr/bin/env bash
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

# An installed program folder writes its entry and registers the type for the user.
cmake --install "$build" --prefix "$work/Quillora" > /dev/null
grep -qx "Exec=\"$work/Quillora/quillora\" %f" "$work/Quillora/quillora.desktop" || fail "installed entry's Exec"
XDG_DATA_HOME="$work/data" "$work/Quillora/install-desktop-entry" > /dev/null
entry="$work/data/applications/quillora.desktop"
grep -qx "Exec=\"$work/Quillora/quillora\" %f" "$entry" || fail "Exec with %f: $(cat "$entry")"
grep -qx "Icon=$work/Quillora/quillora.svg" "$entry" || fail "Icon: $(cat "$entry")"
grep -qx 'MimeType=application/x-theme-package;' "$entry" || fail "MimeType: $(cat "$entry")"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi
grep -qx '50:application/x-theme-package:\*.mtz' "$work/data/mime/globs2" || fail "the user's MIME database"

[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "desktop entry and MIME type: all cases passed"
