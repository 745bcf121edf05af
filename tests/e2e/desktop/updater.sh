#!/usr/bin/env bash
# Self-update of the real desktop host under Xvfb, against a loopback update
# server (Python's http.server as the test's fixture):
#  1. a signed 1.7.3 installer is found at start, downloaded, verified and
#     started with --update, and the host exits with status 0;
#  2. the same release with one installer byte changed is refused: nothing
#     runs and the host keeps running.
#
#   tests/e2e/desktop/updater.sh HOST_BINARY KEY_DIR
# KEY_DIR holds the key pair whose public half the host was built with.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
host=$1
key_dir=$2

if [[ ! -f $key_dir/update.key ]]; then
  echo "SKIP: no update secret key in $key_dir (the host was built with a configured release key)"
  exit 77
fi

work=$(mktemp -d)
server_pid='' host_pid='' xvfb_pid=''
cleanup() {
  [[ -n $host_pid ]] && kill "$host_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # The web view's helper processes outlive the host briefly and may still be
  # writing their shader cache; removing the scratch folder is best effort.
  local i
  for ((i = 0; i < 20; i++)); do
    rm -rf "$work" 2>/dev/null && return 0
    sleep 0.25
  done
  echo "note: could not remove $work" >&2
  return 0
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do echo "--- $f" >&2; tail -n 30 "$f" >&2; done
  exit 1
}

# Waits (bounded, only to end a hang) until the command succeeds.
wait_for() {
  local i
  for ((i = 0; i < 1200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
updates=$work/www/efb/vireo-update
mkdir -p "$updates" "$work/home"

# The installer records its arguments, so the test sees that it ran and how.
cat >"$work/vireo-1.7.3-linux-x86_64.run" <<INSTALLER
#!/bin/sh
printf '%s\n' "\$@" > '$work/installer-ran'
INSTALLER
VIREO_UPDATE_KEY_DIR=$key_dir VIREO_RELEASE_BASE_URL=http://127.0.0.1:$port/efb/vireo-update \
  "$root/scripts/release-publish.sh" "$work/vireo-1.7.3-linux-x86_64.run" 1.7.3 "$updates" >/dev/null

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" 2>"$work/server.log" &
server_pid=$!
wait_for python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/efb/vireo-update/latest.json')" 2>/dev/null ||
  fail "the update server did not start"

# One X server for both runs.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

run_host() {
  HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config \
  VIREO_UPDATE_ENDPOINT=http://127.0.0.1:$port/efb/vireo-update/latest.json \
    timeout 300 "$host" "$@"
}

# 1. A verified update: the installer starts and the host ends with status 0.
status=0
run_host >"$work/host-update.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the host exited with status $status after the update"
wait_for test -s "$work/installer-ran" || fail "the installer did not run"
[[ "$(cat "$work/installer-ran")" == "--update" ]] || fail "installer arguments: $(cat "$work/installer-ran")"
grep -q "GET /efb/vireo-update/vireo-1.7.3-linux-x86_64.run" "$work/server.log" || fail "the installer was not downloaded"
echo "ok: verified installer started with --update, host exited with status 0"

# 2. One byte changed after signing: refused, nothing runs, the host keeps running.
rm -f "$work/installer-ran"
printf '#' >>"$updates/vireo-1.7.3-linux-x86_64.run"
: >"$work/server.log"
run_host >"$work/host-tampered.log" 2>&1 &
host_pid=$!
wait_for grep -q "signature does not match" "$work/host-tampered.log" || fail "the tampered installer was not refused"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended after refusing the installer"
[[ ! -e $work/installer-ran ]] || fail "the tampered installer ran"
xdotool search --name '^Vireo$' >/dev/null || fail "the window is gone"
echo "ok: tampered installer refused, host still running"
