-- wrk script: text-search keywords, or search centres when VIREO_BENCH=location.
-- VIREO_BENCH_KEYWORDS names a file of keywords, one a line (measure.sh draws
-- a few thousand identifiers and name fragments from the database), so that
-- requests are spread over the data rather than a handful of answers.
local keywords = {"ZB", "ZSPD", "PEK", "BEIJING", "SHANG", "KJFK", "LOND", "A461", "DOVIV", "EG", "FRANK", "TOKYO", "JNN", "Y591", "SYD", "LAX"}
local centres = {{40.08, 116.58}, {31.2, 121.4}, {51.47, -0.45}, {40.64, -73.78}, {35.55, 139.78}, {48.35, 11.78}, {-33.94, 151.18}, {37.62, -122.38}}
local mode = os.getenv("VIREO_BENCH") or "text"
local n = 0

local file = os.getenv("VIREO_BENCH_KEYWORDS")
if file and file ~= "" then
  local handle = assert(io.open(file, "r"))
  for line in handle:lines() do
    if line ~= "" then keywords[#keywords + 1] = line end
  end
  handle:close()
end

local function escape(text)
  return (text:gsub("[^%w%-_.~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

-- Each wrk thread starts at its own place in the lists.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

function init(args)
  n = (id or 0) * 7919
end

request = function()
  n = n + 1
  local path
  if mode == "location" then
    local c = centres[(n % #centres) + 1]
    local range = 25 + (n % 4) * 25
    path = string.format("/vireo-api/map/search/by-location?lat=%.3f&lon=%.3f&range=%d", c[1] + (n % 7) * 0.05, c[2] - (n % 5) * 0.05, range)
  else
    path = "/vireo-api/search/text?keyword=" .. escape(keywords[(n % #keywords) + 1]) .. "&type=all&page=1&limit=30"
  end
  return wrk.format("GET", path)
end
