#!/usr/bin/env bash
# Desktop end-to-end test of the real host: starts a private X server, a
# recording "system browser", and WebKitWebDriver, then runs host.e2e.mjs.
#   run.sh PATH/TO/vireo [ARTIFACT_DIR]
set -euo pipefail
BIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
ART=${2:-$(dirname "$BIN")/desktop-e2e}
mkdir -p "$ART"
WORK=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK" 2>/dev/null || true
}
trap cleanup EXIT

[[ "$("$BIN" --version)" == "Vireo 1.7.2" ]] || { echo "FAIL: --version printed '$("$BIN" --version)'"; exit 1; }
# Without a display the application cannot run: status 101 and a one-line reason.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" 2>"$WORK/no-display.err" || status=$?
[[ $status == 101 ]] && grep -q "failed to run" "$WORK/no-display.err" ||
  { echo "FAIL: without a display the host ended with $status: $(cat "$WORK/no-display.err")"; exit 1; }

# Private display, large enough for the 1900 x 1400 window.
exec 9>"$WORK/display"
Xvfb -displayfd 9 -screen 0 2400x1600x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"

# A clean user: the host's storage, and a default handler for web addresses
# that records what it is asked to open instead of starting a browser.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_CACHE_HOME="$WORK/home/.cache" XDG_DATA_DIRS="$WORK/share:/usr/local/share:/usr/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$WORK/share/applications"
export OPENED_LOG="$WORK/opened.txt"
: >"$OPENED_LOG"
cat >"$WORK/record-url" <<SH
#!/bin/sh
printf '%s\n' "\$1" >>"$OPENED_LOG"
SH
chmod +x "$WORK/record-url"
cat >"$XDG_DATA_HOME/applications/vireo-test-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recording browser
Exec=$WORK/record-url %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
DESKTOP
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=vireo-test-browser.desktop
x-scheme-handler/https=vireo-test-browser.desktop
x-scheme-handler/mailto=vireo-test-browser.desktop
x-scheme-handler/tel=vireo-test-browser.desktop
LIST
# No session bus or accessibility service on a test machine.
export NO_AT_BRIDGE=1 GTK_A11Y=none

PORT=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
WebKitWebDriver --port="$PORT" >"$ART/webdriver.log" 2>&1 &
pids+=($!)

# The driver starts the host through this wrapper, which keeps its exit status.
export HOST_EXIT_FILE="$WORK/host-exit"
cat >"$WORK/vireo-wrapper" <<SH
#!/bin/sh
"$BIN" "\$@"
echo \$? >"$HOST_EXIT_FILE"
SH
chmod +x "$WORK/vireo-wrapper"

export VIREO_BIN="$WORK/vireo-wrapper" WEBDRIVER_URL="http://127.0.0.1:$PORT" ARTIFACT_DIR="$ART"
node --test --test-reporter=spec "$HERE/host.e2e.mjs"
