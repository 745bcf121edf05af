-- wrk script: /weather/metar for one station per request, walking a list of ICAO codes
-- (VIREO_BENCH_IDS names a file, one code a line) so the requests spread over many stations.
local ids = {}
local handle = assert(io.open(os.getenv("VIREO_BENCH_IDS"), "r"))
for line in handle:lines() do
  if line ~= "" then ids[#ids + 1] = line end
end
handle:close()

local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local n = 0
function init(args)
  n = (id or 1) * 997
end

function request()
  n = n + 1
  return wrk.format("GET", "/vireo-api/weather/metar?ids=" .. ids[n % #ids + 1])
end
