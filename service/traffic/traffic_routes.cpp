/*
 * Registers the public HTTP handlers. The online list is sent as a ready-made plain, gzip or
 * brotli body chosen from Accept-Encoding. Other handlers serve one client's track by callsign,
 * the navdata version, the sector file and an HTML page for one pilot. Each handler captures the
 * TrafficService by reference, so the service must outlive the router and any server using it.
 * Callsigns from paths and query strings pass through normalisedCallsign before any lookup.
 */
#include "traffic_routes.hpp"

#include <regex>

#include "api.hpp"
#include "registration.hpp"
#include "web_files.hpp"

namespace vireo::traffic {

namespace {

// Common JSON reply: any origin may read it and nothing may be cached.
void publicJson(http::Response& res, int status, std::string body) {
  res.status = status;
  res.set_header("Access-Control-Allow-Origin", "*");
  res.set_header("Cache-Control", "no-store");
  res.set_content(std::move(body), "application/json; charset=utf-8");
}

void sendError(http::Response& res, int status, const std::string& message) {
  publicJson(res, status, service::envelope(status, message, nullptr).dump());
}

// Callsigns of the network: letters, digits, '_' and '-', 2 to 12 characters.
std::optional<std::string> normalisedCallsign(std::string text) {
  // regex_match must cover the whole text. Valid input is upper-cased, so "ces123" is looked up as
  // "CES123".
  static const std::regex valid("[A-Za-z0-9_-]{2,12}");
  if (!std::regex_match(text, valid)) return std::nullopt;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Only the callsign is escaped here. details must already be escaped HTML, which the row helper
// below ensures.
std::string pilotPage(const std::string& callsign, const std::optional<nlohmann::json>& track, const std::string& details) {
  const std::string title = service::escapeHtml(callsign);
  std::string body = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
                     " · online traffic</title><style>body{font:15px system-ui,sans-serif;margin:2rem;max-width:40rem}"
                     "dt{font-weight:600}dd{margin:0 0 .5rem}</style></head><body><h1>" + title + "</h1>";
  if (!track) return body + "<p>This callsign is not connected to the simulated network.</p></body></html>";
  return body + details + "<p><small>Simulated network: not for real-world use.</small></p></body></html>";
}

}  // namespace

void registerRoutes(http::Router& server, TrafficService& service) {
  server.Get("/Map/GetOnlineList", [&service](const http::Request& req, http::Response& res) {
    const auto list = service.onlineList();
    const std::string accepted = req.get_header_value("Accept-Encoding");
    res.status = 200;
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Cache-Control", "no-store");
    // Vary goes on every reply, plain ones too, so caches keep bodies apart by Accept-Encoding.
    res.set_header("Vary", "Accept-Encoding");
    auto body = list->plain;
    // br is tried first, so it wins when a client accepts both. A compressed form that is null,
    // because its compression failed, falls through to the next and then to plain.
    if (list->brotli && service::acceptsEncoding(accepted, "br")) {
      body = list->brotli;
      res.set_header("Content-Encoding", "br");
    } else if (list->gzip && service::acceptsEncoding(accepted, "gzip")) {
      body = list->gzip;
      res.set_header("Content-Encoding", "gzip");
    }
    res.set_shared_content(std::move(body), "application/json; charset=utf-8");
  });
  server.Get(R"(/Map/GetSingleClient/(.*))", [&service](const http::Request& req, http::Response& res) {
    // matches[1] is everything after the prefix. A malformed callsign gets 400 and an unknown one
    // 404.
    const auto callsign = normalisedCallsign(req.matches[1].str());
    if (!callsign) return sendError(res, 400, "callsign: 2 to 12 letters, digits, '_' or '-'");
    const auto reply = service.client(*callsign);
    if (!reply) return sendError(res, 404, "No client with callsign " + *callsign + " is online");
    publicJson(res, 200, reply->dump());
  });
  server.Get("/efb/public-navdata/version.json", [&service](const http::Request&, http::Response& res) {
    publicJson(res, 200, service.navdataVersion().dump());
  });
  server.Get("/efb/public-navdata/app.json", [&service](const http::Request&, http::Response& res) {
    res.status = 200;
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Cache-Control", "no-cache");
    res.set_shared_content(service.sectorFile(), "application/json; charset=utf-8");
  });
  // The network's web map, reduced to one pilot's page.
  server.Get("/online-map/", [&service](const http::Request& req, http::Response& res) {
    const auto it = req.params.find("track");
    // A missing or invalid track parameter gives a 400 page saying nothing is connected.
    const auto callsign = it == req.params.end() ? std::nullopt : normalisedCallsign(it->second);
    res.set_header("Cache-Control", "no-store");
    if (!callsign) {
      res.status = 400;
      return res.set_content(pilotPage("Online traffic", std::nullopt, "") , "text/html; charset=utf-8");
    }
    const auto track = service.client(*callsign);
    std::string details;
    if (track) {
      // Details come only from the list's flights. A controller callsign, which client() does
      // answer, therefore gets a 200 page with no details.
      const auto list = nlohmann::json::parse(*service.onlineList()->plain);
      for (const auto& f : list["flights"]) {
        if (f["callsign"] != *callsign) continue;
        const auto row = [&](const char* label, const std::string& value) {
          details += std::string("<dt>") + label + "</dt><dd>" + service::escapeHtml(value) + "</dd>";
        };
        details += "<dl>";
        row("Pilot", f["name"].get<std::string>() + " (" + std::to_string(f["cid"].get<std::int64_t>()) + ")");
        row("Route", f["flight_plan"]["departure"].get<std::string>() + " → " + f["flight_plan"]["arrival"].get<std::string>());
        row("Aircraft", f["flight_plan"]["aircraft"].get<std::string>());
        row("Altitude", std::to_string(f["altitude"].get<std::int64_t>()) + " ft");
        row("Ground speed", std::to_string(f["groundspeed"].get<std::int64_t>()) + " kt");
        row("Position", std::to_string(f["latitude"].get<double>()) + ", " + std::to_string(f["longitude"].get<double>()));
        row("Squawk", f["transponder"].get<std::string>());
        // Stored track points plus the current position.
        row("Track points", std::to_string((*track)["tracks"].size()));
        details += "</dl>";
      }
    }
    res.status = track ? 200 : 404;
    res.set_content(pilotPage(*callsign, track, details), "text/html; charset=utf-8");
  });
}

}  // namespace vireo::traffic
