#!/usr/bin/env bash
# Labels: fast
# The shell is layered: pages, their windows and their operations sit below
# src/app and never include its headers (the program's main.cpp aside), so a
# page cannot reach into the main window or into another page.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../src" && pwd)
found=0
while IFS= read -r line; do
  relative=${line#"$src"/}
  relative=${relative%%:*}
  echo "$relative includes a header of app/: ${line#*:*:}"
  found=1
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "app/' "$src" | grep -v -e "^$src/app/" -e "^$src/main.cpp:" || true)
[[ $found -eq 0 ]] || exit 1
echo "no file below src/app includes a header of app/"
