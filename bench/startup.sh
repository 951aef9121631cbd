#!/usr/bin/env bash
# Start-up to the first shown window: the program against a bare Qt Widgets
# window of the same size, both under one plain X server, median of N runs.
# Prints one ROW line for bench/run.
set -euo pipefail
build=${1:?build folder}
runs=${RUNS:-9}

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

# Seconds from launch until a visible window of that title exists, and the
# process's peak memory in KiB at that moment.
measure() {
  local title=$1; shift
  local scratch; scratch=$(mktemp -d)
  cp "$1" "$scratch/"
  local program="$scratch/$(basename "$1")"
  local start end pid peak
  start=$(date +%s.%N)
  "$program" > /dev/null 2>&1 &
  pid=$!
  local waited=0
  until xdotool search --onlyvisible --name "^${title}\$" > /dev/null 2>&1; do
    sleep 0.005
    # A window that never shows must not hold the whole benchmark run.
    if ((++waited > 6000)); then
      kill "$pid" 2>/dev/null || true
      echo "no window titled '$title' within 30 s" >&2
      exit 1
    fi
  done
  end=$(date +%s.%N)
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$scratch"
  echo "$(echo "$end - $start" | bc -l) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=(); bare=(); ours_peak=0; bare_peak=0
for ((i = 0; i < runs; i++)); do
  read -r t p < <(measure "Quillora V0.2.1" "$build/program/quillora"); ours+=("$t"); ours_peak=$p
  read -r t p < <(measure "Bare window" "$build/bench/bare_window_qt_bench"); bare+=("$t"); bare_peak=$p
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
bare_median=$(printf '%s\n' "${bare[@]}" | median)
echo "ROW|start-up to the first shown window|$ours_median|bare Qt Widgets window|$bare_median|$ours_peak|$bare_peak"
