// The chart endpoints over HTTP: catalogue, signed file addresses, georeferences checked
// against the pixels of the served charts, and pinned charts in the pinboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "georeference.hpp"
#include "png.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

// A status of 0 with empty fields means that `fetch` received no response at all.
struct FileReply {
  int status = 0;
  std::string body, contentType, allowOrigin;
};

class ChartsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh service and signs in, and `data` uses that token for its calls.
  void SetUp() override { token = service.signIn()["access_token"].get<std::string>(); }

  // Expects 200 and returns the envelope's "data" member, or null when the envelope has none.
  json data(const std::string& path) {
    const Reply reply = service.get(path, token);
    EXPECT_EQ(reply.status, 200) << path << " " << reply.body.dump();
    return reply.body.value("data", json());
  }

  // A plain GET of a file address: no token, no client key.
  FileReply fetch(const std::string& url, const std::string& origin = {}) const {
    // File addresses are absolute URLs on the test service's loopback port. The prefix is stripped
    // so the client gets only the path and query. The long read timeout leaves time to draw a
    // chart.
    const std::string prefix = "http://127.0.0.1:" + std::to_string(service.port);
    EXPECT_TRUE(url.starts_with(prefix)) << url;
    httplib::Client client("127.0.0.1", service.port);
    client.set_read_timeout(60, 0);
    httplib::Headers headers;
    if (!origin.empty()) headers.emplace("Origin", origin);
    const auto result = client.Get(url.substr(prefix.size()).c_str(), headers);
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Content-Type"),
            result->get_header_value("Access-Control-Allow-Origin")};
  }

  TestService service;
  std::string token;
};

TEST_F(ChartsTest, CatalogueListsEachAirportsChartsWithStableIds) {
  // The airport code is given in lowercase; each record must still report it in uppercase.
  const json charts = data("/charts/jeppesen/zspd");
  ASSERT_TRUE(charts.is_array());
  std::map<std::string, json> byId;
  for (const json& c : charts) {
    for (const char* field : {"chart_id", "airport_icao", "name", "type", "geo_collaborated", "recommend_procedures",
                              "recommend_runways", "url", "created_at"})
      EXPECT_TRUE(c.contains(field)) << field << " in " << c.dump();
    EXPECT_EQ(c["airport_icao"], "ZSPD");
    EXPECT_TRUE(c["chart_id"].get<std::string>().starts_with("ZSPD-"));
    EXPECT_EQ(c["created_at"].get<std::string>().size(), 20u) << c["created_at"];  // 2026-12-16T06:00:00Z
    byId[c["chart_id"]] = c;
  }
  // Duplicate ids would collapse into one map key, so a smaller map reveals them.
  EXPECT_EQ(byId.size(), charts.size()) << "chart ids are unique";
  // Names carry their runways; image charts are georeferenced, PDF charts not.
  struct Expected {
    const char* id;
    const char* name;
    const char* type;
    bool geo;
  };
  for (const Expected& e : {Expected{"ZSPD-APT", "AIRPORT DIAGRAM", "APT", true},
                            Expected{"ZSPD-SID-ODUL1D-RW16L", "SID RWY 16L/16R ODUL1D", "SID", true},
                            Expected{"ZSPD-STAR-ODU1A-RW16L", "STAR RWY 16L/16R ODU1A", "STAR", true},
                            Expected{"ZSPD-STAR-ODU1A-RW34L", "STAR RWY 34L/34R ODU1A", "STAR", true},
                            Expected{"ZSPD-APP-I16L", "ILS RWY 16L", "APP", false},
                            Expected{"ZSPD-APP-R34L", "RNAV RWY 34L", "APP", false},
                            Expected{"ZSPD-REF", "AIRPORT INFORMATION", "REF", false}}) {
    // Asserted first, because `byId[...]` below would otherwise insert an empty record and compare
    // against it.
    ASSERT_TRUE(byId.count(e.id)) << e.id;
    const json& c = byId[e.id];
    EXPECT_EQ(c["name"], e.name);
    EXPECT_EQ(c["type"], e.type);
    EXPECT_EQ(c["geo_collaborated"], e.geo);
  }
  EXPECT_EQ(byId["ZSPD-SID-ODUL1D-RW16L"]["recommend_procedures"], json::array({"ODUL1D"}));
  EXPECT_EQ(byId["ZSPD-SID-ODUL1D-RW16L"]["recommend_runways"], json::array({"RW16L", "RW16R"}));
  EXPECT_EQ(byId["ZSPD-APP-I16L"]["recommend_runways"], json::array({"RW16L"}));
  // The same list again: ids are stable.
  EXPECT_EQ(data("/charts/jeppesen/ZSPD"), charts);

  // An airport without runway positions has no charts; errors come with an envelope.
  EXPECT_EQ(data("/charts/jeppesen/RJTT"), json::array());
  struct Refusal {
    std::string path;
    int status;
    bool withToken;
  };
  // Each refusal must carry its status both in the HTTP reply and in the body's "code". %3B
  // decodes to ';', which is not a valid airport character.
  for (const Refusal& r : {Refusal{"/charts/jeppesen/ZZZZ", 404, true}, Refusal{"/charts/jeppesen/Z%3BX", 400, true},
                           Refusal{"/charts/jeppesen/ZSPD", 401, false},
                           Refusal{"/charts/jeppesen/image/ZSPD-NOPE", 404, true},
                           Refusal{"/charts/jeppesen/image/ZSPD-APT", 401, false},
                           Refusal{"/charts/jeppesen/geo/ZSSS/coordinate/ZSPD-APT", 404, true},
                           Refusal{"/charts/jeppesen/geo/ZSPD/coordinate/ZSPD-SID-NOPE-RW16L", 404, true}}) {
    const Reply reply = service.get(r.path, r.withToken ? token : std::string());
    EXPECT_EQ(reply.status, r.status) << r.path;
    EXPECT_EQ(reply.body.value("code", 0), r.status) << r.path << " " << reply.body.dump();
  }
}

TEST_F(ChartsTest, SignedAddressesServeTheirChartUntilTheyExpire) {
  const json address = data("/charts/jeppesen/image/ZSPD-APT");
  EXPECT_EQ(address["type"], "image/png");
  EXPECT_EQ(address["expire_in"], service.chartUrlTtlSeconds);
  const std::string url = address["url"];

  const FileReply first = fetch(url, "http://127.0.0.1:6590");
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.contentType, "image/png");
  EXPECT_TRUE(first.body.starts_with("\x89PNG"));
  // An allowed origin is echoed back; any other origin gets no header at all.
  EXPECT_EQ(first.allowOrigin, "http://127.0.0.1:6590");
  EXPECT_EQ(fetch(url, "http://evil.example").allowOrigin, "");

  // One character changed anywhere that matters, or another chart's file under this signature.
  const auto changed = [&](const std::string& from, const std::string& to) {
    std::string altered = url;
    const auto at = altered.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return altered.replace(at, from.size(), to);
  };
  // Points at the first character after "signature=", which is 10 characters long. Flipping it
  // between '0' and '1' changes the signature but keeps its length.
  const auto sig = url.find("signature=") + 10;
  std::string otherSignature = url;
  otherSignature[sig] = otherSignature[sig] == '0' ? '1' : '0';
  const auto exp = url.find("expires=") + 8;
  std::string laterExpiry = url;
  // Changes the sixth digit of the expiry, stepping it up or turning '9' into '8'. Either way the
  // signed value no longer matches the signature.
  laterExpiry[exp + 5] = laterExpiry[exp + 5] == '9' ? '8' : static_cast<char>(laterExpiry[exp + 5] + 1);
  const std::string pdfAddress = data("/charts/jeppesen/image/ZSPD-APP-I16L")["url"];
  // Every altered or incomplete address must get 403 with the code in a JSON body.
  const std::string refused[] = {
      otherSignature,
      laterExpiry,
      changed("ZSPD-APT", "ZSPE-APT"),
      changed("ZSPD-APT", "ZSSS-APT"),
      changed("&signature=", "&sig="),
      url.substr(0, url.find('?')),
      // the approach chart's signature presented for the diagram
      changed(url.substr(url.find('?')), pdfAddress.substr(pdfAddress.find('?'))),
  };
  for (const std::string& bad : refused) {
    const FileReply reply = fetch(bad);
    EXPECT_EQ(reply.status, 403) << bad;
    EXPECT_EQ(json::parse(reply.body, nullptr, false).value("code", 0), 403) << reply.body;
  }
  const FileReply pdf = fetch(pdfAddress);
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.contentType, "application/pdf");
  EXPECT_TRUE(pdf.body.starts_with("%PDF-"));

  // Valid until its expiry time, refused after it. The service's clock is set from the address
  // itself, so time spent by a busy machine since it was issued does not count.
  const std::int64_t expires = std::stoll(url.substr(exp, url.find('&', exp) - exp));
  // The offset is zeroed first so that `nowMs` reads the unshifted clock. The new offset then puts
  // the service clock exactly at `ms`.
  const auto setServiceTime = [&](std::int64_t ms) {
    service.clockOffsetMs = 0;
    service.clockOffsetMs = ms - service.nowMs();
  };
  // Five seconds before expiry the address still works; one second after, it is refused with a
  // message that mentions expiry.
  setServiceTime(expires * 1000 - 5000);
  EXPECT_EQ(fetch(url).status, 200);
  setServiceTime(expires * 1000 + 1000);
  const FileReply late = fetch(url);
  EXPECT_EQ(late.status, 403);
  EXPECT_NE(late.body.find("expired"), std::string::npos) << late.body;
}

// Centroids of 4-connected areas of the threshold colour.
std::vector<charts::PixelPoint> thresholdMarks(const map::Image& image) {
  const auto isMark = [&](std::size_t i) {
    const std::uint8_t* p = &image.pixels[i * image.channels];
    // Each channel may differ from the mark colour (0, 176, 80) by at most 2.
    return std::abs(p[0] - 0) <= 2 && std::abs(p[1] - 176) <= 2 && std::abs(p[2] - 80) <= 2;
  };
  // Indexed like the pixels: row times width, plus column.
  std::vector<bool> seen(static_cast<std::size_t>(image.width) * image.height, false);
  std::vector<charts::PixelPoint> marks;
  for (std::size_t start = 0; start < seen.size(); ++start) {
    if (seen[start] || !isMark(start)) continue;
    double sx = 0, sy = 0, n = 0;
    std::vector<std::size_t> stack{start};
    seen[start] = true;
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      const int x = static_cast<int>(i % image.width), y = static_cast<int>(i / image.width);
      sx += x + 0.5;
      sy += y + 0.5;
      ++n;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
        const std::size_t j = static_cast<std::size_t>(ny) * image.width + nx;
        if (!seen[j] && isMark(j)) {
          seen[j] = true;
          stack.push_back(j);
        }
      }
    }
    marks.push_back({sx / n, sy / n});
  }
  return marks;
}

// For each georeferenced chart, runway thresholds are placed with the served control points, and
// each must lie within one pixel of a drawn mark. Charts without a georeference must serve a null
// plan view.
TEST_F(ChartsTest, EveryDrawnThresholdLiesWhereTheServedGeoreferencePlacesIt) {
  int checkedCharts = 0;
  for (const char* icao : {"ZSPD", "ZSSS", "ZBAA"}) {
    std::vector<std::pair<double, double>> thresholds;
    for (const json& r : data(std::string("/airport/") + icao + "/runways"))
      if (r["runway_latitude"].is_number() && r["runway_longitude"].is_number())
        thresholds.emplace_back(r["runway_latitude"].get<double>(), r["runway_longitude"].get<double>());
    // Needs at least four thresholds, so each chart is checked against more than one mark.
    ASSERT_GE(thresholds.size(), 4u) << icao;

    for (const json& chart : data(std::string("/charts/jeppesen/") + icao)) {
      const std::string id = chart["chart_id"];
      SCOPED_TRACE(id);
      const json planview = data(std::string("/charts/jeppesen/geo/") + icao + "/coordinate/" + id)["planview"];
      if (!chart["geo_collaborated"].get<bool>()) {
        EXPECT_TRUE(planview.is_null());
        continue;
      }
      ASSERT_TRUE(planview.is_object());
      const charts::Planview p{planview["latlng"]["lat1"], planview["latlng"]["lng1"], planview["latlng"]["lat2"],
                               planview["latlng"]["lng2"], planview["pixels"]["x1"], planview["pixels"]["y1"],
                               planview["pixels"]["x2"], planview["pixels"]["y2"]};
      const FileReply file = fetch(data("/charts/jeppesen/image/" + id)["url"]);
      ASSERT_EQ(file.status, 200);
      const map::Image image = map::decodePng(file.body);
      const auto marks = thresholdMarks(image);
      // Equal counts catch stray marks and marks that merged into one area.
      EXPECT_EQ(marks.size(), thresholds.size()) << "one mark per placed threshold";
      for (const auto& [lat, lon] : thresholds) {
        const auto expected = charts::chartPixelFor(lat, lon, p);
        ASSERT_TRUE(expected) << lat << ", " << lon << " lies outside the control points";
        double nearest = 1e9;
        for (const auto& m : marks) nearest = std::min(nearest, std::hypot(m.x - expected->x, m.y - expected->y));
        EXPECT_LE(nearest, 1.0) << "threshold " << lat << ", " << lon << " at " << expected->x << ", " << expected->y;
      }
      ++checkedCharts;
    }
  }
  EXPECT_GE(checkedCharts, 3 + 6);  // three diagrams and the plan views
}

TEST_F(ChartsTest, PinnedChartsCarryTheirRecord) {
  // The unknown id is also accepted with 200; its pin is checked at the end.
  for (const char* id : {"ZSSS-APT", "ZSPD-APP-I16L", "GONE-CHART"}) {
    const Reply pin = service.post("/user/pinboard", json{{"action", "add"}, {"chart_id", id}}.dump(), token);
    ASSERT_EQ(pin.status, 200) << pin.body.dump();
  }
  std::map<std::string, json> pinned;
  const json pinboard = data("/user/pinboard");
  // Pins are keyed by the chart id inside each entry's data, so a missing or duplicated pin
  // changes the count checked below.
  for (const json& entry : pinboard["pinboard"]) pinned[entry["data"]["chart_id"]] = entry["data"];
  ASSERT_EQ(pinned.size(), 3u);
  EXPECT_EQ(pinned["ZSSS-APT"]["name"], "AIRPORT DIAGRAM");
  EXPECT_EQ(pinned["ZSSS-APT"]["airport_icao"], "ZSSS");
  EXPECT_EQ(pinned["ZSSS-APT"]["geo_collaborated"], true);
  EXPECT_EQ(pinned["ZSPD-APP-I16L"]["type"], "APP");
  for (const json& listed : data("/charts/jeppesen/ZSPD"))
    if (listed["chart_id"] == "ZSPD-APP-I16L") {
      // A pinned chart's record must equal its catalogue record field for field.
      EXPECT_EQ(pinned["ZSPD-APP-I16L"], listed);
    }
  // A pin whose chart does not exist keeps its id and nothing else.
  EXPECT_TRUE(pinned["GONE-CHART"]["name"].is_null());
}

}  // namespace
}  // namespace vireo::service::testing
