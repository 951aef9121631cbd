#!/usr/bin/env bash
# The command line without a display: pack and unpack, their statuses on
# standard output, failures on standard error, the exit codes, and the themes
# folder an unwritable program folder falls back to. Runs as root and again as
# an ordinary user.
#   tests/scripts/command_line.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: command_line.sh BUILD_DIR}" && pwd)
program="$build/program/quillora"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_DATA_HOME
trap 'echo "stopped at line $LINENO"' ERR

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run ARGS...: sets rc, out, err
run() {
  set +e
  "$program" "$@" > "$work/stdout" 2> "$work/stderr"
  rc=$?
  set -e
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}
expect_rc() { [[ $rc -eq $1 ]] || fail "$2: exit $rc, wanted $1 (stdout: $out; stderr: $err)"; }
has() { grep -qxF -- "$2" <<< "$1"; }

# A package as Info-ZIP makes one: a component archive zipped from inside its
# folder, resource folders, and a root file that is no archive.
make_package() {  # FOLDER PACKAGE
  local tree="$1/tree"
  mkdir -p "$tree/wallpaper" "$1/component"
  printf '\xef\xbb\xbf<?xml version="1.0" encoding="utf-8"?>\r\n<theme>\r\n    <title>Red</title>\r\n</theme>' > "$tree/description.xml"
  printf 'jpeg bytes' > "$tree/wallpaper/default_wallpaper.jpg"
  printf '<MIUI_Theme_Values/>' > "$1/component/theme_values.xml"
  (cd "$1/component" && zip -qr "$tree/com.android.contacts" .)
  printf 'notes' > "$tree/notes.txt"
  (cd "$tree" && zip -qr "$2" .)
}

body() {
  work=$1
  local themes="$work/themes"
  make_package "$work/fixture" "$work/Red.mtz"
  cp "$work/Red.mtz" "$work/红色.mtz"

  run --help
  expect_rc 0 "--help"
  grep -q "pack PROJECT_FOLDER PACKAGE.mtz" <<< "$out" || fail "--help names the pack verb: $out"
  run --version
  expect_rc 0 "--version"
  [[ "$out" == "Quillora 0.2.1" ]] || fail "--version: $out"
  run unpack --help
  expect_rc 0 "unpack --help"
  grep -q -- "--replace" <<< "$out" || fail "unpack --help names --replace: $out"

  local -a usage_cases=(
    "pack"
    "pack $work/fixture/tree"
    "pack $work/fixture/tree a.mtz b.mtz"
    "pack --themes $themes $work/fixture/tree a.mtz"
    "unpack"
    "unpack $work/Red.mtz $work/Blue.mtz"
    "unpack $work/Red.mtz --bogus"
    "unpack $work/Red.mtz --replace --keep"
    "unpack $work/Red.mtz --themes"
    "$work/Red.mtz $work/红色.mtz"
    "--no-such-option"
  )
  for line in "${usage_cases[@]}"; do
    # shellcheck disable=SC2086
    run $line
    expect_rc 2 "bad usage '$line'"
    [[ -n "$err" && -z "$out" ]] || fail "bad usage '$line' says why on standard error only (stdout: $out)"
  done
  [[ ! -e "$themes" && ! -e a.mtz ]] || fail "bad usage made something"

  # Unpacking: every status in order, the project at the end.
  run unpack "$work/Red.mtz" --themes "$themes"
  expect_rc 0 "unpack"
  [[ -z "$err" ]] || fail "unpack wrote to standard error: $err"
  [[ "$(head -2 <<< "$out")" == $'创建目录...\n正在解压Red.mtz' ]] || fail "unpack statuses: $out"
  has "$out" "解压缩com.android.contacts" || fail "component status: $out"
  [[ "$(tail -1 <<< "$out")" == "当前工程：$themes/Red" ]] || fail "unpack's last line: $out"
  [[ "$(cat "$themes/Red/com.android.contacts/theme_values.xml")" == '<MIUI_Theme_Values/>' ]] ||
    fail "the component archive became a folder"
  [[ ! -e "$themes/Red/com.android.contactstmp.zip" ]] || fail "the temporary archive is left"

  # The replace question: No unless --replace.
  printf 'edited' > "$themes/Red/notes.txt"
  for keep in "" "--keep"; do
    run unpack "$work/Red.mtz" --themes "$themes" $keep
    expect_rc 1 "unpack over a project ($keep)"
    has "$out" "Red工程已经存在，是否替换原有工程？否" || fail "the question and its answer: $out"
    has "$err" "用户取消" || fail "the cancellation on standard error: $err"
    [[ "$(cat "$themes/Red/notes.txt")" == edited ]] || fail "No kept the project"
  done
  run unpack "$work/Red.mtz" "--themes=$themes" --replace
  expect_rc 0 "unpack --replace"
  has "$out" "Red工程已经存在，是否替换原有工程？是" || fail "the question answered Yes: $out"
  [[ "$(cat "$themes/Red/notes.txt")" == notes ]] || fail "--replace replaced the project"

  # Names and statuses in UTF-8, whatever the locale.
  LC_ALL=C run unpack "$work/红色.mtz" --themes "$themes"
  expect_rc 0 "unpack a package with a Chinese name"
  has "$out" "正在解压红色.mtz" || fail "UTF-8 status: $out"
  [[ -f "$themes/红色/description.xml" ]] || fail "the Chinese-named project"

  # A relative path is taken from the working folder.
  (cd "$work" && run unpack Red.mtz --themes relative-themes)
  [[ -f "$work/relative-themes/Red/description.xml" ]] || fail "relative paths"

  printf '\x89PNG\r\n\x1a\n' > "$work/x.mtz"
  run unpack "$work/x.mtz" --themes "$themes"
  expect_rc 1 "unpack a picture"
  has "$err" "未找到description.xml，非法的mtz文件！" || fail "invalid package message: $err"
  [[ ! -e "$themes/x" ]] || fail "the invalid package's folder is left"
  run unpack "$work/missing.mtz" --themes "$themes"
  expect_rc 1 "unpack a missing package"
  [[ -n "$err" ]] || fail "a missing package says so"

  # Packing the unpacked project, with a version-control folder in it.
  local project="$themes/Red"
  mkdir -p "$project/.git/objects" "$project/Framework-Res"
  printf 'ref: refs/heads/main' > "$project/.git/HEAD"
  printf '<MIUI_Theme_Values/>' > "$project/Framework-Res/theme_values.xml"
  run pack "$project" "$work/out.mtz"
  expect_rc 0 "pack"
  [[ -z "$err" ]] || fail "pack wrote to standard error: $err"
  [[ "$(head -1 <<< "$out")" == "$work/out.mtz" && "$(tail -1 <<< "$out")" == "封包完成" ]] || fail "pack statuses: $out"
  has "$out" "压缩framework-res" || fail "component status: $out"
  has "$out" "复制wallpaper" || fail "resource status: $out"
  local entries
  entries=$(unzip -Z1 "$work/out.mtz" | sort | tr '\n' ' ')
  [[ "$entries" == "com.android.contacts description.xml framework-res notes.txt wallpaper/ wallpaper/default_wallpaper.jpg " ]] ||
    fail "package entries: $entries"
  unzip -tq "$work/out.mtz" > /dev/null || fail "unzip -t of the package"

  mkdir -p "$work/bare"
  run pack "$work/bare" "$work/bare.mtz"
  expect_rc 1 "pack a folder without description.xml"
  [[ -n "$err" && ! -e "$work/bare.mtz" ]] || fail "no package from a folder without description.xml"
  run pack "$work/gone" "$work/gone.mtz"
  expect_rc 1 "pack a missing folder"
  run pack "$project" "$project/temp/inside.mtz"
  expect_rc 1 "pack into the project"
  [[ -n "$err" ]] || fail "packing into the project says why"

  if [[ $(id -u) -ne 0 ]]; then
    mkdir -p "$work/locked"
    chmod 555 "$work/locked"
    run pack "$project" "$work/locked/out.mtz"
    expect_rc 1 "pack into a folder that cannot be written"
    has "$err" "封包失败：$work/locked/out.mtz：无法写入" || fail "unwritable package message: $err"
    mkdir -p "$work/keep"
    cp "$work/out.mtz" "$work/keep/kept.mtz"
    chmod 444 "$work/keep/kept.mtz"
    chmod 555 "$work/keep"
    run pack "$project" "$work/keep/kept.mtz"
    chmod 755 "$work/keep"
    expect_rc 1 "pack over a package that cannot be replaced"
    cmp -s "$work/out.mtz" "$work/keep/kept.mtz" || fail "the old package changed"

    # An installed program's folder cannot be written: the user's data folder takes its place.
    mkdir -p "$work/installed" "$work/home"
    cp "$program" "$work/installed/quillora"
    chmod 555 "$work/installed"
    HOME="$work/home" program="$work/installed/quillora" run unpack "$work/Red.mtz"
    expect_rc 0 "unpack from a read-only program folder"
    [[ -f "$work/home/.local/share/quillora/themes/Red/description.xml" ]] || fail "per-user themes folder"
    [[ "$(readlink "$work/home/.local/share/quillora/unzip")" == /usr/bin/unzip ]] || fail "tool link beside it"
    HOME="$work/home" XDG_DATA_HOME="$work/data" program="$work/installed/quillora" run unpack "$work/Red.mtz"
    expect_rc 0 "unpack with XDG_DATA_HOME"
    [[ -f "$work/data/quillora/themes/Red/description.xml" ]] || fail "\$XDG_DATA_HOME/quillora/themes"
    [[ ! -e "$work/installed/themes" ]] || fail "nothing in the read-only program folder"
  fi
}

if [[ -n "${QUILLORA_COMMAND_LINE_AS_USER:-}" ]]; then
  body "$QUILLORA_COMMAND_LINE_AS_USER"
  [[ $failures -eq 0 ]] || { echo "$failures failures as $(id -un)"; exit 1; }
  exit 0
fi

scratch=$(mktemp -d "${QUILLORA_TEST_TMP:-/tmp}/command_line.sh-XXXXXX")
mkdir -p "$scratch/root" "$scratch/user"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

body "$scratch/root"
if [[ $(id -u) -eq 0 ]]; then
  # Root passes every permission check; the same again as nobody.
  chmod 777 "$scratch/user"
  chmod 755 "$scratch"
  set +e
  QUILLORA_COMMAND_LINE_AS_USER="$scratch/user" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$scratch/user" bash "$0" "$build"
  [[ $? -eq 0 ]] || failures=$((failures + 1))
  set -e
fi
[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "command line: all cases passed"
