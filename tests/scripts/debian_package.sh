#!/usr/bin/env bash
# Labels: slow unprivileged
# The Debian package: built by CPack from the install rules, inspected with
# dpkg-deb, unpacked into a scratch root with dpkg -x and its launcher started
# there offscreen on a package, as root (who must not write the program folder
# either) and as a user who cannot; then installed into and removed from a
# scratch root of its own with dpkg --root, which must leave nothing behind.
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
# Without a tool the package needs, no package at all, and the error says which.
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/without" -D QUILLORA_PACKAGE_TOOLS=dpkg-shlibdeps-gone \
     > "$work/without.log" 2>&1; then
  fail "cpack went on without the tool"
fi
grep -q "The Debian package needs dpkg-shlibdeps-gone" "$work/without.log" || fail "the missing tool: $(cat "$work/without.log")"
[[ -z "$(find "$work/without" -name '*.deb' 2>/dev/null)" ]] || fail "a package was written without the tool"
[[ -f "$deb" ]] || { fail "no $deb: $(ls "$work/out")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == quillora && "$(field Version)" == "$version" && "$(field Architecture)" == amd64 ]] ||
  fail "control fields: $(dpkg-deb -f "$deb")"
depends=$(field Depends)
for needed in unzip xdg-utils libqt6widgets6 libqt6gui6 libc6 zlib1g libfontconfig1; do
  grep -qE "(^|, )$needed( |,|$)" <<< "$depends" || fail "Depends lacks $needed: $depends"
done
# The windows speak only Chinese: without a CJK font every title is boxes.
grep -qE "(^|, )fonts-noto-cjk \| fonts-wqy-microhei \| fonts-wqy-zenhei(,|$)" <<< "$depends" ||
  fail "Depends lacks a CJK font: $depends"

contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
for path in ./opt/quillora/quillora ./usr/share/applications/quillora.desktop ./usr/share/mime/packages/quillora.xml \
            ./usr/share/icons/hicolor/scalable/apps/quillora.svg "./usr/bin/quillora -> ../../opt/quillora/quillora"; do
  grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done
grep -q '/opt/quillora/themes\|/opt/quillora/unzip' <<< "$contents" && fail "the package carries a themes folder or tool link"
# /opt belongs to the system: a package listing it would take an empty /opt away with it.
grep -qx './opt/' <<< "$contents" && fail "the package owns ./opt/"

root="$work/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/quillora.desktop"
grep -qx 'Exec="/usr/bin/quillora" %f' "$entry" || fail "Exec: $(cat "$entry")"
grep -qx 'Icon=quillora' "$entry" || fail "Icon: $(cat "$entry")"
grep -qx 'MimeType=application/x-theme-package;' "$entry" || fail "MimeType: $(cat "$entry")"
cmp -s "$root/usr/share/mime/packages/quillora.xml" "$(dirname "$0")/../../assets/quillora-mime.xml" || fail "MIME file"

[[ "$(env -u DISPLAY "$root/usr/bin/quillora" --version)" == "Quillora $version" ]] || fail "the launcher's --version"

mkdir -p "$work/fixture/tree"
printf '<?xml version="1.0" encoding="utf-8"?>\r\n<theme>\r\n    <title>Red</title>\r\n</theme>' > "$work/fixture/tree/description.xml"
(cd "$work/fixture/tree" && zip -qr "$work/Red.mtz" .)
chmod a+r "$work/Red.mtz"
listing() { (cd "$1" && find . -printf '%p %m %s %T@\n' | sort); }
installed=$(listing "$root/opt/quillora")

# Started on a package, as root and as a user who cannot write the program
# folder: either way the project and the tool link go to the user's data folder.
launch() {  # HOME_FOLDER [setpriv...]
  local home=$1
  shift
  mkdir -p "$home"
  chmod a+rwx "$home"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$@" "$root/usr/bin/quillora" "$work/Red.mtz" > "$work/window.log" 2>&1 &
  launched=$!
  local data="$home/.local/share/quillora"
  for _ in $(seq 1 200); do
    [[ -f "$data/themes/Red/description.xml" ]] && break
    kill -0 "$launched" 2>/dev/null || break
    sleep 0.1
  done
  [[ -f "$data/themes/Red/description.xml" ]] || fail "the launcher did not unpack its file into $data/themes: $(cat "$work/window.log")"
  [[ "$(readlink "$data/unzip")" == /usr/bin/unzip ]] || fail "the tool link is not beside the per-user themes folder"
  kill -0 "$launched" 2>/dev/null || fail "the window did not stay open: $(cat "$work/window.log")"
  kill "$launched" 2>/dev/null
  wait "$launched" 2>/dev/null || true
  launched=
}
if [[ $(id -u) -eq 0 ]]; then
  launch "$work/root-home"
  env -u DISPLAY HOME="$work/root-home" "$root/usr/bin/quillora" --help > /dev/null || fail "--help as root"
  HOME="$work/root-home" "$root/usr/bin/quillora" unpack "$work/Red.mtz" --replace > /dev/null ||
    fail "unpack as root"
  [[ "$(listing "$root/opt/quillora")" == "$installed" ]] ||
    fail "root wrote into the program folder: $(diff <(echo "$installed") <(listing "$root/opt/quillora"))"
fi
chmod -R a-w "$root/opt/quillora"
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
launch "$work/home" "${as_user[@]}"
[[ ! -e "$root/opt/quillora/themes" ]] || fail "themes in the program folder"
chmod -R u+w "$root/opt/quillora"

# Installed and removed with dpkg in a root of its own, which holds /opt as a system does.
if [[ $(id -u) -eq 0 ]]; then
  system="$work/system"
  mkdir -p "$system/var/lib/dpkg/info" "$system/var/lib/dpkg/updates" "$system/opt"
  touch "$system/var/lib/dpkg/status"
  dpkg --root="$system" --log=/dev/null --force-depends -i "$deb" > "$work/dpkg.log" 2>&1 ||
    fail "dpkg -i: $(cat "$work/dpkg.log")"
  HOME="$work/root-home" "$system/usr/bin/quillora" unpack "$work/Red.mtz" --replace > /dev/null ||
    fail "the installed program"
  dpkg --root="$system" --log=/dev/null -r quillora > "$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
  left=$(cd "$system" && find . -path ./var -prune -o -print | sort | tr '\n' ' ')
  [[ "$left" == ". ./opt " ]] || fail "removal left: $left"
fi

[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "Debian package: all cases passed"
