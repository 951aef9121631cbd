#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with libFuzzer and the address and
# undefined-behaviour sanitizers, each linked against the core compiled the same way.
# The build runs it into build/fuzz (fuzz/CMakeLists.txt); what is up to date is kept.
#   fuzz/build.sh [OUT_DIR] [TARGET_NAME...]   (default /tmp/quillora-fuzz, every target)
# Needs clang++ with its runtime (Debian: clang, libclang-rt-14-dev), zlib, expat.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
out=${1:-/tmp/quillora-fuzz}
shift || true
CXX=${CXX:-clang++}

if ! command -v "$CXX" >/dev/null; then
  echo "fuzz/build.sh: $CXX not found (install clang and libclang-rt-14-dev)" >&2
  exit 77
fi

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -I"$repo/src" -I"$repo/tests" -Wall -Wextra)

# The core as the build sees it, split by the build's own file-name rule.
command -v cmake >/dev/null || { echo "fuzz/build.sh: cmake not found" >&2; exit 1; }
mapfile -t sources < <(cmake -P "$repo/cmake/core_sources.cmake")
((${#sources[@]} > 0)) || { echo "fuzz/build.sh: no core sources found" >&2; exit 1; }
mkdir -p "$out/core"
objects=()
for source in "${sources[@]}"; do
  relative=${source#"$repo/src/"}
  objects+=("$out/core/${relative//\//__}.o")
done

compile() {
  local source=$1 object=$2
  # Rebuilt when the source or any header it includes is newer than the object.
  if [[ -f $object && -f $object.d ]]; then
    local stale=0 dep
    for dep in $(sed -e 's/\\$//' -e 's/^[^:]*://' "$object.d"); do
      [[ $dep -nt $object ]] && { stale=1; break; }
    done
    ((stale)) || return 0
  fi
  "$CXX" "${flags[@]}" -fsanitize=fuzzer-no-link -MMD -MF "$object.d" -c "$source" -o "$object"
}
jobs=$(nproc 2>/dev/null || echo 4)
failed=0
pids=()
for i in "${!sources[@]}"; do
  compile "${sources[$i]}" "${objects[$i]}" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
((failed == 0)) || { echo "fuzz/build.sh: the core did not compile" >&2; exit 1; }

# Archived and linked again only when something they are made of changed, so
# that the build can run this on every build.
newer() {  # TARGET FILE...: whether TARGET is missing or older than one of the files
  local target=$1 file
  shift
  [[ -f $target ]] || return 0
  for file in "$@"; do [[ $file -nt $target ]] && return 0; done
  return 1
}
if newer "$out/libcore.a" "${objects[@]}"; then
  rm -f "$out/libcore.a"
  ar rcs "$out/libcore.a" "${objects[@]}"
fi

# expat judges whether saved files are well-formed.
libs=(-lz -lexpat)
for package in libpng libjpeg; do
  if pkg-config --exists "$package" 2>/dev/null; then
    read -r -a more < <(pkg-config --libs "$package")
    libs+=("${more[@]}")
  fi
done

if (($# > 0)); then
  targets=()
  for name in "$@"; do targets+=("$here/$name.cpp"); done
else
  targets=("$here"/*_fuzz.cpp)
fi
for target in "${targets[@]}"; do
  name=$(basename "$target" .cpp)
  compile "$target" "$out/$name.o"
  newer "$out/$name" "$out/$name.o" "$out/libcore.a" || continue
  "$CXX" "${flags[@]}" -fsanitize=fuzzer "$out/$name.o" "$out/libcore.a" "${libs[@]}" -o "$out/$name"
  echo "built $out/$name"
done
