/*
 * Parses and validates the update server's JSON release manifest into a ReleaseManifest.
 * parseManifest reads the version, the optional notes and publication date, then picks the
 * per-target entry, whose url and signature are required. Helpers treat a JSON null as a missing
 * member and check RFC 3339 date-times by fixed character positions. Each rejection is an
 * UpdaterError whose message names the field at fault.
 */
#include "manifest.hpp"

#include <cctype>

#include "error.hpp"
#include "update_settings.hpp"

namespace vireo::updater {
namespace {

// A null value counts as absent, so "notes": null is accepted like a missing key.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Missing, null, non-string and empty values all give the same "was not set" error.
std::string requiredText(const nlohmann::json& entry, const char* name) {
  const nlohmann::json* value = member(entry, name);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
    throw UpdaterError(std::string("the `") + name + "` field was not set on the updater response");
  return value->get<std::string>();
}

// Returns -1 when the field runs past the end or holds a non-digit; count is at most 4 here, so
// value cannot overflow.
int digits(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return -1;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// Positions are fixed: in "2024-02-29T23:59:60.5+05:30", 2024 is a leap year so day 29 passes,
// second 60 is allowed, the fraction is scanned from index 20 to 21, and the offset must then be
// exactly six characters (21 + 6 == 27).
bool isRfc3339DateTime(std::string_view s) {
  // full-date "T" partial-time time-offset
  const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  // digits() already returns -1 for input too short, and the size check keeps indexes up to 19 in
  // range for the fixed reads below.
  if (year < 0 || month < 1 || month > 12 || day < 1 || s.size() < 20) return false;
  if (s[4] != '-' || s[7] != '-') return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int monthDays = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  if (day > monthDays) return false;
  // The date and time may be separated by 'T', 't' or a space.
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
  const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return false;
  if (s[13] != ':' || s[16] != ':') return false;
  std::size_t pos = 19;
  if (s[pos] == '.') {
    const std::size_t start = ++pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos == start) return false;
  }
  if (pos >= s.size()) return false;
  // 'Z' is accepted only as the very last character.
  if ((s[pos] == 'Z' || s[pos] == 'z') && pos + 1 == s.size()) return true;
  if (s[pos] != '+' && s[pos] != '-') return false;
  const int offHour = digits(s, pos + 1, 2), offMinute = digits(s, pos + 4, 2);
  return pos + 6 == s.size() && s[pos + 3] == ':' && offHour >= 0 && offHour <= 23 && offMinute >= 0 &&
         offMinute <= 59;
}

// On non-Windows builds, the first key combines the platform with kInstallerKind; the bare
// platform key is tried second.
std::vector<std::string> defaultTargetKeys() {
#if defined(_WIN32)
  return {"windows-x86_64-nsis", "windows-x86_64"};
#else
  return {std::string("linux-x86_64-") + kInstallerKind, "linux-x86_64"};
#endif
}

ReleaseManifest parseManifest(std::string_view body, std::span<const std::string> targetKeys) {
  ReleaseManifest m;
  // With exceptions off, malformed JSON yields a discarded value instead of throwing, so it is
  // reported as an UpdaterError below.
  m.raw = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (m.raw.is_discarded() || !m.raw.is_object())
    throw UpdaterError("the update manifest is not a JSON object");

  const nlohmann::json* version = member(m.raw, "version");
  if (!version || !version->is_string()) throw UpdaterError("the `version` field was not set on the updater response");
  m.versionText = version->get<std::string>();
  std::string_view versionView = m.versionText;
  // A leading 'v' is allowed: "v1.2.3" parses as 1.2.3 while versionText keeps "v1.2.3".
  if (!versionView.empty() && versionView.front() == 'v') versionView.remove_prefix(1);
  auto parsed = SemVer::parse(versionView);
  if (!parsed) throw UpdaterError("invalid value for `version`: " + m.versionText);
  m.version = *parsed;

  if (const nlohmann::json* notes = member(m.raw, "notes")) {
    if (!notes->is_string()) throw UpdaterError("invalid value for `notes`: expected a string");
    m.notes = notes->get<std::string>();
  }
  if (const nlohmann::json* pubDate = member(m.raw, "pub_date")) {
    if (!pubDate->is_string() || !isRfc3339DateTime(pubDate->get_ref<const std::string&>()))
      throw UpdaterError("invalid value for `pub_date`: " + pubDate->dump());
    m.pubDate = pubDate->get<std::string>();
  }

  // Without `platforms`, url and signature are read from the top-level object.
  const nlohmann::json* entry = &m.raw;
  if (const nlohmann::json* platforms = member(m.raw, "platforms")) {
    if (!platforms->is_object()) throw UpdaterError("invalid value for `platforms`: expected an object");
    entry = nullptr;
    // The first key with an object value wins; a key present with any other value type is skipped.
    for (const std::string& key : targetKeys) {
      if (const nlohmann::json* candidate = member(*platforms, key.c_str()); candidate && candidate->is_object()) {
        entry = candidate;
        break;
      }
    }
    // No entry for this build: there is no installer address to use.
    if (!entry) throw UpdaterError("the `url` field was not set on the updater response");
  }
  m.url = requiredText(*entry, "url");
  m.signature = requiredText(*entry, "signature");
  return m;
}

}  // namespace vireo::updater
