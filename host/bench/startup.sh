#!/usr/bin/env bash
# Cold start of the host to the first painted frame of the page, and resident
# memory once loaded, on a private Xvfb display.
#   startup.sh PATH/TO/vireo [RUNS]
set -euo pipefail
BIN=$(readlink -f "$1")
RUNS=${2:-7}
WORK=$(mktemp -d)
xvfb=
host=
cleanup() {
  [[ -n $host ]] && kill "$host" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK" 2>/dev/null || true
}
trap cleanup EXIT

exec 9>"$WORK/display"
Xvfb -displayfd 9 -screen 0 2400x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")" HOME="$WORK/home" NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -p "$HOME"

rss_kib() {  # resident memory of a process and all its descendants
  local total=0 pid
  for pid in $1 $(pgrep -P "$1" || true); do
    total=$((total + $(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

times=()
for run in $(seq "$RUNS"); do
  "$BIN" --startup-timing 2>"$WORK/err.$run" &
  host=$!
  for _ in $(seq 600); do grep -q "first paint" "$WORK/err.$run" && break; sleep 0.05; done
  ms=$(sed -n 's/.*first paint \([0-9.]*\) ms.*/\1/p' "$WORK/err.$run")
  [[ -n $ms ]] || { echo "run $run: no first paint"; cat "$WORK/err.$run"; exit 1; }
  times+=("$ms")
  if ((run == RUNS)); then
    sleep 3
    echo "resident memory 3 s after load: host $(awk '/^VmRSS/ {print $2}' "/proc/$host/status") KiB, with web and network processes $(rss_kib "$host") KiB"
  fi
  kill "$host"
  wait "$host" 2>/dev/null || true
  host=
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "first paint after start: median %.0f ms over %d runs (min %.0f, max %.0f)\n", a[int((NR+1)/2)], NR, a[1], a[NR]}'
