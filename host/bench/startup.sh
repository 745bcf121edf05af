#!/usr/bin/env bash
# Cold start to the first painted frame: the host against its floor, a bare
# GTK window with a WebKitGTK view showing a one-line page (vireo_bare_view),
# run alternately on a private Xvfb display; and the host's resident memory
# once loaded.
#   startup.sh PATH/TO/vireo PATH/TO/vireo_bare_view [PAIRS]
set -euo pipefail
HOST_BIN=$(readlink -f "$1")
BARE_BIN=$(readlink -f "$2")
PAIRS=${3:-7}
WORK=$(mktemp -d)
xvfb=
child=
cleanup() {
  [[ -n $child ]] && kill "$child" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK" 2>/dev/null || true
}
trap cleanup EXIT

exec 9>"$WORK/display"
Xvfb -displayfd 9 -screen 0 2400x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")" NO_AT_BRIDGE=1 GTK_A11Y=none

rss_kib() {  # resident memory of a process and all its descendants
  local total=0 pid
  for pid in $1 $(pgrep -P "$1" || true); do
    total=$((total + $(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# first_paint HOME LOG COMMAND...: starts COMMAND (its pid in $child) and sets
# $ms to the milliseconds it reports to its first frame. Each program keeps
# its home folder from run to run, as on a user's machine.
first_paint() {
  export HOME=$1
  local log=$2
  shift 2
  mkdir -p "$HOME"
  "$@" 2>"$log" &
  child=$!
  for _ in $(seq 1200); do grep -q "first paint" "$log" && break; sleep 0.05; done
  ms=$(sed -n 's/.*first paint \([0-9.]*\) ms.*/\1/p' "$log")
  committed=$(sed -n 's/.*page committed \([0-9.]*\) ms.*/\1/p' "$log")
  [[ -n $ms ]] || { echo "$* printed no first paint:" >&2; cat "$log" >&2; exit 1; }
}

stop_child() {
  kill "$child"
  wait "$child" 2>/dev/null || true
  child=
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

host_ms=() bare_ms=() ratios=()
for pair in $(seq "$PAIRS"); do
  # Alternate which goes first, so that neither always meets a warmer cache.
  for who in $( ((pair % 2)) && echo "host bare" || echo "bare host"); do
    if [[ $who == host ]]; then
      first_paint "$WORK/home.host" "$WORK/host.$pair" "$HOST_BIN" --startup-timing
      h=$ms hc=$committed
      if ((pair == PAIRS)); then
        sleep 3
        echo "resident memory 3 s after load: host $(awk '/^VmRSS/ {print $2}' "/proc/$child/status") KiB, with web and network processes $(rss_kib "$child") KiB"
      fi
    else
      first_paint "$WORK/home.bare" "$WORK/bare.$pair" "$BARE_BIN"
      b=$ms bc=$committed
    fi
    stop_child
  done
  host_ms+=("$h") bare_ms+=("$b")
  ratios+=("$(awk -v h="$h" -v b="$b" 'BEGIN {printf "%.3f", h / b}')")
  echo "pair $pair: host $h ms (page committed at $hc), bare view $b ms (committed at $bc), ratio ${ratios[-1]}"
done
summary() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms (min %.0f, max %.0f)", a[int((NR+1)/2)], a[1], a[NR]}'; }
echo "host first paint: $(summary "${host_ms[@]}")"
echo "bare view first paint: $(summary "${bare_ms[@]}")"
echo "host / bare view: median ratio $(printf '%s\n' "${ratios[@]}" | median) over $PAIRS alternating pairs"
