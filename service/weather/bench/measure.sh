#!/usr/bin/env bash
# Scripted measurement of /weather/metar: wrk at 1 and 64 connections, one station per
# request over a few thousand stations drawn from the database, with the service's CPU
# time per request and the load average beside each run. Loopback only; bounded runs.
#   service/weather/bench/measure.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build/release}
seconds=${2:-15}
bin=$build/service/vireo-service
[[ -x $bin ]] || { echo "measure: $bin is missing" >&2; exit 1; }
scripts/dev-secrets.sh
scripts/dev-keys.sh

data=$(mktemp -d "${TMPDIR:-/tmp}/vireo-wx-bench-XXXXXX")
pid=
trap '[[ -n $pid ]] && kill $pid 2>/dev/null; rm -rf "$data"' EXIT
port=${VIREO_BENCH_PORT:-6598}

"$bin" import --data-dir "$data" >/dev/null 2>&1
"$bin" serve --port "$port" --data-dir "$data" --log-requests 0 --access-ttl 86400 2>/dev/null &
pid=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
# The same load on an endpoint that does almost nothing, for the HTTP layer's share of the tail.
echo "== baseline /info/airac, 64 connections, ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
wrk -t2 -c64 -d"${seconds}s" --latency "${headers[@]}" "http://127.0.0.1:$port/vireo-api/info/airac" |
  grep -E '^\s+(50%|99%)|Requests/sec' | sed 's/^ */  /'

token=$(python3 - <<'PY'
import base64, hashlib, hmac, json, time
key = open('.keys/jwt.key').read().strip().encode()
b64 = lambda b: base64.urlsafe_b64encode(b).rstrip(b'=').decode()
now = int(time.time())
head = b64(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
body = b64(json.dumps({"sub": "1", "user_id": 1, "username": "demo", "iat": now, "exp": now + 3600, "typ": "access"}).encode())
sig = b64(hmac.new(key, f"{head}.{body}".encode(), hashlib.sha256).digest())
print(f"{head}.{body}.{sig}")
PY
)
ids=$data/ids.txt
sqlite3 "$data/vireo.sqlite" >"$ids" \
  "SELECT airport_identifier FROM airports WHERE airport_identifier GLOB '[A-Z][A-Z][A-Z][A-Z]' ORDER BY random() LIMIT 4000;"
echo "== $(wc -l <"$ids") stations drawn from the database"

headers=(-H "x-beta-api-key: $(cat .keys/beta-api-key)" -H "Authorization: Bearer $token")
code=$(curl -s -o /dev/null -w '%{http_code}' "${headers[@]}" "http://127.0.0.1:$port/vireo-api/weather/metar?ids=ZSPD" || true)
[[ $code == 200 ]] || { echo "measure: the service answered $code" >&2; exit 1; }

cpuTicks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
tick=$(getconf CLK_TCK)
for c in 1 64; do
  threads=$(( c < 2 ? 1 : 2 ))
  echo "== /weather/metar, $c connection(s), ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
  before=$(cpuTicks)
  out=$(VIREO_BENCH_IDS=$ids wrk -t"$threads" -c"$c" -d"${seconds}s" --latency \
    -s service/weather/bench/metar.lua "${headers[@]}" "http://127.0.0.1:$port")
  used=$(( $(cpuTicks) - before ))
  echo "$out" | grep -E '^\s+(Latency|50%|99%)|Requests/sec|Non-2xx|Socket errors' | sed 's/^ */  /'
  requests=$(echo "$out" | awk '/requests in/ {print $1}')
  echo "  service CPU: $(echo "scale=1; $used * 1000000 / $tick / $requests" | bc) us per request ($requests requests)"
done
# The same load on an endpoint that does almost nothing, for the HTTP layer's share of the tail.
echo "== baseline /info/airac, 64 connections, ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
wrk -t2 -c64 -d"${seconds}s" --latency "${headers[@]}" "http://127.0.0.1:$port/vireo-api/info/airac" |
  grep -E '^\s+(50%|99%)|Requests/sec' | sed 's/^ */  /'
