#!/usr/bin/env bash
# Labels: fast unprivileged
# The command line without a display: pack and unpack, their statuses on
# standard output, each failure once on standard error with its reason, the
# exit codes, stopping by SIGINT and SIGTERM, the window commands without a
# display, and the themes folder an unwritable program folder falls back to. Runs as root and again as an
# ordinary user, from a copy that user can reach wherever the checkout lies.
#   tests/scripts/command_line.sh BUILD_DIR [VERSION]
set -euo pipefail
build=$(cd "${1:?usage: command_line.sh BUILD_DIR}" && pwd)
program="$build/program/quillora"
version=${2:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")}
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
# A failure: the exit code, and its one line on standard error and nowhere else.
expect_failure() {  # RC LINE WHAT
  expect_rc "$1" "$3"
  [[ "$err" == "$2" ]] || fail "$3: standard error is not the one line '$2': $err"
  has "$out" "$2" && fail "$3: the failure is on standard output too: $out"
  return 0
}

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

# A package of many small entries, zipped as Info-ZIP does: long enough to
# unpack and pack that a signal arrives in its middle.
make_large_package() {  # FOLDER PACKAGE
  local tree="$1/tree" set i
  mkdir -p "$tree"
  printf '<theme><title>Large</title></theme>' > "$tree/description.xml"
  for set in $(seq 0 19); do
    mkdir -p "$tree/wallpaper/set$set"
    for i in $(seq 0 999); do printf 'picture %d of set %d' "$i" "$set" > "$tree/wallpaper/set$set/p$i.jpg"; done
  done
  (cd "$tree" && zip -qr "$2" .)
}

# stop_by_signal SIGNAL UNTIL ARGS...: starts the program, sends SIGNAL once
# the command UNTIL succeeds, and waits; sets rc, out, err. The signal is
# reset to its default first: a script's background job starts with SIGINT
# ignored, which the program keeps.
stop_by_signal() {
  local signal=$1 until=$2 pid tries=0
  shift 2
  # The run before left its lines in these files, and the program's own
  # redirection empties them only once it has started, which under load may
  # come after the first look: a trigger read there would signal a program
  # not yet catching signals, and its stale "已取消" would pass for this one's.
  : > "$work/stdout"
  : > "$work/stderr"
  QUILLORA_THREADS=1 env --default-signal=INT "$program" "$@" > "$work/stdout" 2> "$work/stderr" &
  pid=$!
  until eval "$until" || ! kill -0 "$pid" 2> /dev/null || ((++tries > 3000)); do sleep 0.01; done
  kill -s "$signal" "$pid" 2> /dev/null || true
  set +e
  wait "$pid"
  rc=$?
  set -e
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}

body() {
  work=$1
  local themes="$work/themes"
  make_package "$work/fixture" "$work/Red.mtz"
  cp "$work/Red.mtz" "$work/红色.mtz"

  run --help
  expect_rc 0 "--help"
  for line in "用法：quillora [FILE]" "选项：" "参数：" "不打开窗口的命令（不需要图形显示）：" \
              "  quillora pack PROJECT_FOLDER PACKAGE.mtz" \
              "  quillora unpack [--themes DIR] [--replace] [--keep] PACKAGE.mtz"; do
    has "$out" "$line" || fail "--help lacks '$line': $out"
  done
  for option in --themes --replace --keep; do
    grep -qE "^    $option( |$)" <<< "$out" || fail "--help lists $option under unpack: $out"
  done
  grep -qi 'usage:\|options:\|arguments:' <<< "$out" && fail "English headings in --help: $out"
  run --version
  expect_rc 0 "--version"
  [[ "$out" == "Quillora $version" ]] || fail "--version: $out, wanted Quillora $version"
  run unpack --help
  expect_rc 0 "unpack --help"
  has "$out" "用法：quillora unpack [--themes DIR] [--replace] [--keep] PACKAGE.mtz" || fail "unpack --help: $out"
  run pack --help
  has "$out" "  PROJECT_FOLDER  要封包的工程目录（其中要有description.xml）" || fail "pack --help: $out"

  # Bad usage says what was wrong in Chinese, once, on standard error.
  local -a usage_lines=(
    "unpack $work/Red.mtz --bogus|quillora unpack：未知选项 --bogus（用法见 quillora unpack --help）"
    "unpack $work/Red.mtz --themes|quillora unpack：选项 --themes 缺少值 DIR（用法见 quillora unpack --help）"
    "unpack $work/Red.mtz --replace=yes|quillora unpack：选项 --replace 不带值（用法见 quillora unpack --help）"
    "pack $work/fixture/tree|quillora pack：缺少参数 PACKAGE.mtz（用法见 quillora pack --help）"
    "pack a b c d|quillora pack：多余的参数 c d（用法见 quillora pack --help）"
    "unpack $work/Red.mtz --replace --keep|quillora unpack：--replace 与 --keep 不能同时使用（用法见 quillora unpack --help）"
    "--bogus|quillora：未知选项 --bogus（用法见 quillora --help）"
  )
  for row in "${usage_lines[@]}"; do
    # shellcheck disable=SC2086
    run ${row%%|*}
    expect_failure 2 "${row#*|}" "bad usage '${row%%|*}'"
  done

  # The window commands without a display, and a FILE that is not there whatever the display.
  local no_display="quillora：没有图形显示，无法打开窗口。No display: try xvfb-run -a quillora, or the headless verbs quillora pack / quillora unpack."
  run
  expect_failure 1 "$no_display" "the window without a display"
  DISPLAY= WAYLAND_DISPLAY= run "$work/Red.mtz"
  expect_failure 1 "$no_display" "a package in the window without a display"
  run "$work/missing.mtz"
  expect_failure 1 "quillora：找不到文件：$work/missing.mtz" "the window on a missing file"
  DISPLAY=:0 run "$work/missing.mtz"
  expect_failure 1 "quillora：找不到文件：$work/missing.mtz" "a missing file, said before the display is needed"
  # A display that is named but not there: the program's own line, not the toolkit's abort.
  DISPLAY=:9 XAUTHORITY=/nonexistent run
  expect_failure 1 "$no_display" "an unreachable display"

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

  # An existing project is kept unless --replace; keeping it is no unpack, so exit 1.
  printf 'edited' > "$themes/Red/notes.txt"
  for keep in "" "--keep"; do
    run unpack "$work/Red.mtz" --themes "$themes" $keep
    expect_failure 1 "工程已经存在，保留原有工程，没有解包：$themes/Red（要替换它，加 --replace）" "unpack over a project ($keep)"
    [[ -z "$out" ]] || fail "nothing was done, nothing to say on standard output: $out"
    [[ "$(cat "$themes/Red/notes.txt")" == edited ]] || fail "the project was kept"
  done
  run unpack "$work/Red.mtz" "--themes=$themes" --replace
  expect_rc 0 "unpack --replace"
  [[ "$(head -1 <<< "$out")" == "替换已有的工程：$themes/Red" ]] || fail "--replace says so first: $out"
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
  expect_failure 1 "未找到description.xml，非法的mtz文件！" "unpack a picture"
  [[ ! -e "$themes/x" ]] || fail "the invalid package's folder is left"
  run unpack "$themes/Red/description.xml" --themes "$work/other-themes"
  expect_failure 1 "未找到description.xml，非法的mtz文件！" "unpack a description.xml"
  has "$out" "正在解压description.xml" || fail "the status names the file given: $out"
  run unpack "$work/missing.mtz" --themes "$themes"
  expect_failure 1 "找不到主题包：$work/missing.mtz" "unpack a missing package"
  printf 'x' > "$work/file"
  run unpack "$work/Red.mtz" --themes "$work/file/themes"
  expect_failure 1 "无法创建目录：$work/file/themes（$work/file不是目录）" "a themes folder under a file"
  run unpack "$work/Red.mtz" --themes "$work/new/deeper/themes"
  expect_rc 0 "a themes folder made with the folders above it"

  # Packing the unpacked project, with a version-control folder in it.
  local project="$themes/Red"
  mkdir -p "$project/.git/objects" "$project/Framework-Res"
  printf 'ref: refs/heads/main' > "$project/.git/HEAD"
  printf '<MIUI_Theme_Values/>' > "$project/Framework-Res/theme_values.xml"
  ln -s "$project/wallpaper" "$project/linked"
  run pack "$project" "$work/out.mtz"
  expect_rc 0 "pack"
  [[ -z "$err" ]] || fail "pack wrote to standard error: $err"
  [[ "$(head -2 <<< "$out")" == "不封包（链接和特殊文件不进主题包）：linked
$work/out.mtz" && "$(tail -1 <<< "$out")" == "封包完成" ]] || fail "pack statuses: $out"
  rm "$project/linked"
  has "$out" "压缩framework-res" || fail "component status: $out"
  has "$out" "复制wallpaper" || fail "resource status: $out"
  local entries
  entries=$(unzip -Z1 "$work/out.mtz" | sort | tr '\n' ' ')
  [[ "$entries" == "com.android.contacts description.xml framework-res notes.txt wallpaper/ wallpaper/default_wallpaper.jpg " ]] ||
    fail "package entries: $entries"
  unzip -tq "$work/out.mtz" > /dev/null || fail "unzip -t of the package"

  run pack "$project/com.android.contacts" "$work/component.mtz"
  expect_failure 1 "工程中没有description.xml，不能封包：$project/com.android.contacts" "pack a component folder"
  [[ -z "$out" && ! -e "$work/component.mtz" ]] || fail "no package from a folder without description.xml"
  run pack "$work/gone" "$work/gone.mtz"
  expect_failure 1 "找不到工程目录：$work/gone" "pack a missing folder"
  run pack "$project" "$work/nonexistent_dir/x.mtz"
  expect_failure 1 "封包失败：$work/nonexistent_dir/x.mtz：目录不存在" "pack into a folder that is not there"
  [[ "$out" == "$work/nonexistent_dir/x.mtz" ]] || fail "nothing was packed before the missing folder was found: $out"
  mkdir -p "$project/temp"
  run pack "$project" "$project/temp/inside.mtz"
  expect_failure 1 "不能将主题包保存到工程目录中！" "pack into the project"
  [[ -z "$out" ]] || fail "packing into the project did nothing: $out"
  rmdir "$project/temp"

  # Two raw names that decode to the same text each reach their own entry.
  local odd="$work/p"$'\xff' other="$work/p"$'\xfe'
  cp -r "$project" "$odd"
  run pack "$odd" "$other"
  expect_rc 0 "pack between two names that are not UTF-8"
  { [[ -f "$other" ]] && unzip -tq "$other" > /dev/null; } || fail "the package went to its own name"
  [[ -d "$odd" && -f "$odd/description.xml" ]] || fail "the project stayed a project"

  # SIGINT and SIGTERM stop a running unpack or pack: "已取消" once on standard
  # error, the shell's code for the signal, the earlier project or package as
  # it was and nothing half-written beside it.
  make_large_package "$work/large" "$work/Large.mtz"
  local large_themes="$work/large-themes" signal code
  mkdir -p "$large_themes/Large"
  printf '<theme><title>Earlier</title></theme>' > "$large_themes/Large/description.xml"
  cp -r "$large_themes" "$work/large-themes-before"
  for signal in INT TERM; do
    code=$([[ $signal == INT ]] && echo 130 || echo 143)
    # Signalled once the staging folder is there, while the entries come out.
    stop_by_signal "$signal" '[[ -n $(find "$large_themes" -maxdepth 1 -name ".*" -print -quit) ]]' \
      unpack "$work/Large.mtz" --themes "$large_themes" --replace
    expect_failure "$code" "已取消" "unpack stopped by SIG$signal"
    diff -r "$work/large-themes-before" "$large_themes" > /dev/null ||
      fail "SIG$signal: the earlier project changed or something was left: $(ls -A "$large_themes")"
  done
  mkdir -p "$work/large-out"
  printf 'the package from yesterday' > "$work/large-out/Large.mtz"
  for signal in INT TERM; do
    code=$([[ $signal == INT ]] && echo 130 || echo 143)
    # Signalled once the wallpaper is copied and the package is being written.
    stop_by_signal "$signal" 'grep -qxF 复制wallpaper "$work/stdout"' \
      pack "$work/large/tree" "$work/large-out/Large.mtz"
    expect_failure "$code" "已取消" "pack stopped by SIG$signal"
    [[ "$(cat "$work/large-out/Large.mtz")" == "the package from yesterday" && "$(ls -A "$work/large-out")" == Large.mtz ]] ||
      fail "SIG$signal: the earlier package changed or something was left: $(ls -A "$work/large-out")"
  done

  # A themes folder that cannot be made is named, not the package blamed.
  printf 'x' > "$work/afile"
  run unpack "$work/Red.mtz" --themes "$work/afile/themes"
  expect_failure 1 "无法创建目录：$work/afile/themes（$work/afile不是目录）" "unpack into a folder that cannot be made"

  if [[ $(id -u) -ne 0 ]]; then
    mkdir -p "$work/locked"
    chmod 555 "$work/locked"
    run pack "$project" "$work/locked/out.mtz"
    expect_failure 1 "封包失败：$work/locked/out.mtz：无法写入" "pack into a folder that cannot be written"
    run unpack "$work/Red.mtz" --themes "$work/locked/themes"
    expect_failure 1 "无法创建目录：$work/locked/themes（没有权限）" "a themes folder that cannot be made"
    cp "$work/Red.mtz" "$work/secret.mtz"
    chmod 000 "$work/secret.mtz"
    run unpack "$work/secret.mtz" --themes "$themes"
    expect_failure 1 "无法读取主题包：$work/secret.mtz（没有权限）" "a package that cannot be read"
    chmod 000 "$project/description.xml"
    run pack "$project" "$work/unread.mtz"
    expect_failure 1 "封包失败：$project/description.xml：无法读取" "a description.xml that cannot be read"
    chmod 644 "$project/description.xml"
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

scratch=$(mktemp -d "${TMPDIR:-/tmp}/command_line.sh-XXXXXX")
mkdir -p "$scratch/root" "$scratch/user"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

body "$scratch/root"

# scripts/run without a display says so before it installs or builds anything.
run_rc=0
run_err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$(dirname "$0")/../../scripts/run" 2>&1 > /dev/null) ||
  run_rc=$?
[[ $run_rc -eq 1 && "$run_err" == "scripts/run：没有图形显示，无法打开窗口。No display: try xvfb-run -a scripts/run, or the headless verbs quillora pack / quillora unpack." ]] ||
  fail "scripts/run without a display: exit $run_rc, $run_err"

if [[ $(id -u) -eq 0 ]]; then
  # Root passes every permission check; the same again as nobody, from a copy
  # of this script and the program that nobody can reach (the checkout may lie in /root).
  mkdir -p "$scratch/copy/program"
  cp "$0" "$scratch/copy/command_line.sh"
  cp "$program" "$scratch/copy/program/quillora"
  chmod -R a+rX "$scratch/copy"
  chmod 777 "$scratch/user"
  chmod 755 "$scratch"
  QUILLORA_COMMAND_LINE_AS_USER="$scratch/user" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$scratch/user" bash "$scratch/copy/command_line.sh" "$scratch/copy" "$version" ||
    failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "command line: all cases passed"
