#!/usr/bin/env bash
# Start-up to the first frame: the program against a bare Qt Widgets window of
# the same size, both under one plain X server and both timed by
# bench/first_frame_probe.c, from the start of the process to the first
# drawing into its window once that window is mapped; the two take turns, the
# median of RUNS runs each (61 unless set). A third program, the bare window with the menu titles
# and a line of Chinese, shows what drawing text costs by itself. Prints ROW
# lines for bench/run, and the times to the mapping alone on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
# Start-up times wander from run to run; 61 turns keep the medians steadier.
runs=${RUNS:-61}

if [[ -z "${DISPLAY:-}" ]]; then
  # -noreset: between two runs no client is left, and a server that resets
  # then refuses the next one for a moment.
  exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$0" "$@"
fi

probe="$build/bench/first_frame_probe"
if [[ ! -x "$probe" || "$root/bench/first_frame_probe.c" -nt "$probe" ]]; then
  cc -O2 -o "$probe" "$root/bench/first_frame_probe.c" -lxcb
fi

# "seconds to the first frame, seconds to the mapping, peak KiB" of one run,
# each program started from a folder of its own.
measure() {
  local title=$1 program=$2
  local scratch; scratch=$(mktemp -d)
  cp "$program" "$scratch/"
  local figures status=0
  figures=$("$probe" "$title" "$scratch/$(basename "$program")") || status=$?
  rm -rf "$scratch"
  [[ $status -eq 0 ]] || exit 1
  echo "$figures"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The window's caption carries the version the build gives.
caption="Quillora V$("$build/program/quillora" --version | cut -d' ' -f2)"
ours=(); bare=(); text=(); ours_map=(); bare_map=(); ours_peak=0; bare_peak=0; text_peak=0
for ((i = 0; i < runs; i++)); do
  read -r t m p < <(measure "$caption" "$build/program/quillora"); ours+=("$t"); ours_map+=("$m"); ours_peak=$p
  read -r t m p < <(measure "Bare window" "$build/bench/bare_window_qt_bench"); bare+=("$t"); bare_map+=("$m"); bare_peak=$p
  read -r t m p < <(measure "Text window" "$build/bench/text_window_qt_bench"); text+=("$t"); text_peak=$p
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
bare_median=$(printf '%s\n' "${bare[@]}" | median)
echo "to the mapping: Quillora $(printf '%s\n' "${ours_map[@]}" | median) s," \
     "bare window $(printf '%s\n' "${bare_map[@]}" | median) s" >&2
echo "ROW|start-up to the first frame|$ours_median|bare Qt Widgets window|$bare_median|$ours_peak|$bare_peak"
echo "ROW|start-up to the first frame|$ours_median|bare window with the menu titles and a line of Chinese|$(printf '%s\n' "${text[@]}" | median)|$ours_peak|$text_peak"
