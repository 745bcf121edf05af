#!/usr/bin/env bash
# Scripted measurement of the service: full database build (time, size),
# search latency and throughput with wrk at 1 and 64 connections over a few
# thousand keywords drawn from the database, the service's CPU time per
# request (independent of what else the machine runs; the load average is
# printed beside each run), resident memory. Loopback only; each wrk run is
# bounded in time.
#   service/bench/measure.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seconds=${2:-15}
bin=$build/service/vireo-service
[[ -x $bin ]] || { echo "measure: $bin is missing" >&2; exit 1; }
scripts/dev-secrets.sh
scripts/dev-keys.sh

data=$(mktemp -d "${TMPDIR:-/tmp}/vireo-bench-XXXXXX")
pid=
trap '[[ -n $pid ]] && kill $pid 2>/dev/null; rm -rf "$data"' EXIT
port=${VIREO_BENCH_PORT:-6599}

echo "== database build (full import)"
start=$(date +%s.%N)
"$bin" import --data-dir "$data" --ourairports ../shared/data/ourairports 2>&1 | grep -E '"navigation data imported"' | sed 's/^/  /'
echo "  wall: $(echo "$(date +%s.%N) - $start" | bc) s"
echo "  size: $(du -k "$data/vireo.sqlite" | cut -f1) KiB"

"$bin" serve --port "$port" --data-dir "$data" --log-requests 0 --access-ttl 86400 2>/dev/null &
pid=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# An access token signed with the development key, as the service issues them.
token=$(python3 - <<'PY'
import base64, hashlib, hmac, json, time
key = open('.keys/jwt.key').read().strip().encode()
b64 = lambda b: base64.urlsafe_b64encode(b).rstrip(b'=').decode()
now = int(time.time())
head = b64(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
body = b64(json.dumps({"sub": "1", "user_id": 1, "username": "demo", "iat": now, "exp": now + 3600, "typ": "access", "fam": "bench"}).encode())
sig = b64(hmac.new(key, f"{head}.{body}".encode(), hashlib.sha256).digest())
print(f"{head}.{body}.{sig}")
PY
)
# Keywords spread over the data: identifier prefixes and name fragments.
keywords=$data/keywords.txt
sqlite3 "$data/vireo.sqlite" >"$keywords" <<'SQL'
SELECT DISTINCT k FROM (
  SELECT substr(airport_identifier, 1, 2 + abs(random()) % 3) AS k FROM airports
  UNION ALL SELECT iata_ata_designator FROM airports WHERE iata_ata_designator <> ''
  UNION ALL SELECT vor_identifier FROM vors UNION ALL SELECT ndb_identifier FROM ndbs
  UNION ALL SELECT route_identifier FROM airways UNION ALL SELECT waypoint_identifier FROM waypoints
  UNION ALL SELECT upper(substr(name, 1 + abs(random()) % max(1, length(name) - 5), 4 + abs(random()) % 4))
    FROM search_names WHERE name GLOB '[A-Za-z]*' AND NOT name GLOB '*[^ -~]*'
) WHERE length(trim(k)) > 0 ORDER BY random() LIMIT 4000;
SQL
echo "== $(wc -l <"$keywords") search keywords drawn from the database"

headers=(-H "x-beta-api-key: $(cat .keys/beta-api-key)" -H "Authorization: Bearer $token")
code=$(curl -s -o /dev/null -w '%{http_code}' "${headers[@]}" "http://127.0.0.1:$port/vireo-api/search/text?keyword=ZBAA" || true)
[[ $code == 200 ]] || { echo "measure: the service answered $code" >&2; exit 1; }

# The service's CPU time (user + system, clock ticks) so far.
cpuTicks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
tick=$(getconf CLK_TCK)

for mode in text location; do
  for c in 1 64; do
    threads=$(( c < 2 ? 1 : 2 ))
    echo "== $mode search, $c connection(s), ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    before=$(cpuTicks)
    out=$(VIREO_BENCH=$mode VIREO_BENCH_KEYWORDS=$keywords wrk -t"$threads" -c"$c" -d"${seconds}s" --latency \
      -s service/bench/search.lua "${headers[@]}" "http://127.0.0.1:$port")
    used=$(( $(cpuTicks) - before ))
    echo "$out" | grep -E '^\s+(Latency|50%|99%)|Requests/sec|Non-2xx|Socket errors' | sed 's/^ */  /'
    requests=$(echo "$out" | awk '/requests in/ {print $1}')
    echo "  service CPU: $(echo "scale=1; $used * 1000000 / $tick / $requests" | bc) us per request ($requests requests)"
  done
done
echo "== resident memory after load: $(awk '/VmRSS/ {print $2, $3}' /proc/$pid/status) (peak $(awk '/VmHWM/ {print $2, $3}' /proc/$pid/status))"
