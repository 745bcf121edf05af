#!/usr/bin/env bash
# Scripted measurement of the HTTP side of the service: text search latency at 1
# and 64 connections, a cached vector tile at 64 connections (wrk, bounded
# runs), resident memory at idle, and 1,000 idle keep-alive connections held
# open (memory per connection) while one more client asks for a page.
# Loopback only. Give a data folder to reuse an imported database.
#   service/bench/http_load.sh [SERVICE_BINARY] [SECONDS] [DATA_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/release/service/vireo-service}
seconds=${2:-10}
data=${3:-}
[[ -x $bin ]] || { echo "http_load: $bin is missing" >&2; exit 1; }
scripts/dev-secrets.sh >/dev/null
scripts/dev-keys.sh >/dev/null
port=${VIREO_BENCH_PORT:-6598}
pid=
own=
cleanup() { [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; [[ -n $own ]] && rm -rf "$own"; true; }
trap cleanup EXIT
if [[ -z $data ]]; then
  data=$(mktemp -d "${TMPDIR:-/tmp}/vireo-http-bench-XXXXXX")
  own=$data
fi
if [[ ! -f $data/vireo.sqlite ]]; then
  echo "== importing navigation data into $data"
  # The runway, frequency and navaid tables come from VIREO_OURAIRPORTS_DIR (default ../shared/data/ourairports).
  "$bin" import --data-dir "$data" >/dev/null
fi

"$bin" serve --port "$port" --data-dir "$data" --log-requests 0 --access-ttl 86400 >"$data/service.log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
echo "== resident memory at idle: $(rss) kB"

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
keywords=$(mktemp "${TMPDIR:-/tmp}/vireo-http-keywords-XXXXXX")
sqlite3 "$data/vireo.sqlite" >"$keywords" <<'SQL'
SELECT DISTINCT k FROM (
  SELECT substr(airport_identifier, 1, 2 + abs(random()) % 3) AS k FROM airports
  UNION ALL SELECT vor_identifier FROM vors UNION ALL SELECT waypoint_identifier FROM waypoints
) WHERE length(trim(k)) > 0 ORDER BY random() LIMIT 4000;
SQL
headers=(-H "x-beta-api-key: $(cat .keys/beta-api-key)" -H "Authorization: Bearer $token")
summary() { grep -E '^\s+(50%|99%)|Requests/sec|Non-2xx|Socket errors' | sed 's/^ */  /'; }

for c in 1 64; do
  echo "== /search/text, $c connection(s), ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
  VIREO_BENCH=text VIREO_BENCH_KEYWORDS=$keywords wrk -t"$(( c < 2 ? 1 : 2 ))" -c"$c" -d"${seconds}s" --latency \
    -s service/bench/search.lua "${headers[@]}" "http://127.0.0.1:$port" | summary
done
rm -f "$keywords"

tile=/map-data/tiles/enroute/6/52/24.pbf
curl -s -o /dev/null "http://127.0.0.1:$port$tile"
echo "== cached vector tile $tile, 64 connections, ${seconds}s, load: $(cut -d' ' -f1-3 /proc/loadavg)"
wrk -t2 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$port$tile" | summary
echo "== resident memory after load: $(rss) kB"

echo "== 1000 idle keep-alive connections"
python3 - "$port" "$pid" <<'PY'
import socket, sys, time
port, pid = int(sys.argv[1]), sys.argv[2]
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"):
            return int(line.split()[1])
request = b"GET /assets/ HTTP/1.1\r\nHost: bench\r\n\r\n"
before = rss()
held = []
for _ in range(1000):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(request)  # one request each, then the connection idles, kept alive
    held.append(s)
for s in held:
    s.settimeout(30)
    s.recv(65536)
time.sleep(1)
after = rss()
print(f"  memory: {before} kB -> {after} kB, {(after - before) / 1000:.1f} kB per connection")
def probe():
    start = time.perf_counter()
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(30)
    s.sendall(b"GET / HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n")
    reply = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    except socket.timeout:
        pass
    s.close()
    ok = reply.startswith(b"HTTP/1.1 200")
    return (time.perf_counter() - start) * 1000, ok
probes = [probe() for _ in range(21)]
times = sorted(t for t, _ in probes)
print(f"  21 more requests while they are held: {sum(ok for _, ok in probes)} answered 200, "
      f"median {times[10]:.1f} ms, max {times[-1]:.1f} ms")
alive = 0
for s in held:
    s.setblocking(False)
    try:
        alive += 1 if s.recv(1) != b"" else 0
    except BlockingIOError:
        alive += 1
    except OSError:
        pass
print(f"  held connections still open afterwards: {alive} of {len(held)}")
PY
