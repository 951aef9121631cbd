#!/usr/bin/env bash
# The Debian package: built by CPack from the install rules, inspected with
# dpkg-deb, unpacked into a scratch root with dpkg -x, and its launcher started
# there offscreen on a package as a user who cannot write the program folder.
#   tests/scripts/debian_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: debian_package.sh BUILD_DIR}" && pwd)
for tool in dpkg-deb dpkg-shlibdeps zip; do
  command -v "$tool" > /dev/null || { echo "SKIPPED: $(basename "$0"): $tool is not installed (scripts/install-deps --tests installs it)"; exit 77; }
done
work=$(mktemp -d "${QUILLORA_TEST_TMP:-/tmp}/debian_package.sh-XXXXXX")
chmod 755 "$work"
launched=
trap '[[ -n "$launched" ]] && kill "$launched" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb="$work/out/quillora_${version}_amd64.deb"
[[ -f "$deb" ]] || { fail "no $deb: $(ls "$work/out")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == quillora && "$(field Version)" == "$version" && "$(field Architecture)" == amd64 ]] ||
  fail "control fields: $(dpkg-deb -f "$deb")"
depends=$(field Depends)
for needed in unzip xdg-utils libqt6widgets6 libc6 zlib1g; do
  grep -qE "(^|, )$needed( |,|$)" <<< "$depends" || fail "Depends lacks $needed: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
for path in ./opt/quillora/quillora ./usr/share/applications/quillora.desktop ./usr/share/mime/packages/quillora.xml \
            ./usr/share/icons/hicolor/scalable/apps/quillora.svg "./usr/bin/quillora -> ../../opt/quillora/quillora"; do
  grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done
grep -q '/opt/quillora/themes\|/opt/quillora/unzip' <<< "$contents" && fail "the package carries a themes folder or tool link"

root="$work/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/quillora.desktop"
grep -qx 'Exec="/usr/bin/quillora" %f' "$entry" || fail "Exec: $(cat "$entry")"
grep -qx 'Icon=quillora' "$entry" || fail "Icon: $(cat "$entry")"
grep -qx 'MimeType=application/x-theme-package;' "$entry" || fail "MimeType: $(cat "$entry")"
cmp -s "$root/usr/share/mime/packages/quillora.xml" "$(dirname "$0")/../../assets/quillora-mime.xml" || fail "MIME file"

[[ "$(env -u DISPLAY "$root/usr/bin/quillora" --version)" == "Quillora $version" ]] || fail "the launcher's --version"

# Started on a package by a user for whom the program folder, as installed, is read-only.
chmod -R a-w "$root/opt/quillora"
home="$work/home"
mkdir -p "$home" "$work/fixture/tree"
printf '<?xml version="1.0" encoding="utf-8"?>\r\n<theme>\r\n    <title>Red</title>\r\n</theme>' > "$work/fixture/tree/description.xml"
(cd "$work/fixture/tree" && zip -qr "$work/Red.mtz" .)
chmod -R a+rwX "$home" "$work/Red.mtz"
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  "${as_user[@]}" "$root/usr/bin/quillora" "$work/Red.mtz" > "$work/window.log" 2>&1 &
launched=$!
data="$home/.local/share/quillora"
for _ in $(seq 1 200); do
  [[ -f "$data/themes/Red/description.xml" ]] && break
  kill -0 "$launched" 2>/dev/null || break
  sleep 0.1
done
[[ -f "$data/themes/Red/description.xml" ]] || fail "the launcher did not unpack its file into $data/themes: $(cat "$work/window.log")"
[[ "$(readlink "$data/unzip")" == /usr/bin/unzip ]] || fail "the tool link is not beside the per-user themes folder"
kill -0 "$launched" 2>/dev/null || fail "the window did not stay open: $(cat "$work/window.log")"
[[ ! -e "$root/opt/quillora/themes" ]] || fail "themes in the program folder"

[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "Debian package: all cases passed"
