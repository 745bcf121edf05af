/*
 * Splits report text into whitespace-separated tokens, then walks them left to right. decodeMetar
 * and decodeTaf each read a fixed header (type, station, times), then offer every later token to a
 * chain of group parsers; the first parser that accepts a token consumes it, and a token none
 * accepts is kept in unknown. Wind, visibility, weather and sky groups go through
 * parseConditionGroup into a Conditions value, which ceilingFt, skyKnown and flightCategory read
 * afterwards. Day-hour groups become epoch seconds through searchMonths, which tries three
 * calendar months: backwards from the reference for observation and issue times, forwards from the
 * validity start for TAF periods. In a TAF, an FM group cuts the previous base period short,
 * change groups add overlapping periods, and condition groups go into the most recently opened
 * period.
 */
#include "vireo/weather/decoder.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace vireo::weather {

namespace {

using std::string_view;

// Unit factors: statute mile to metres, metres to feet for RVR given in metres, and inHg to hPa
// for A-group pressures.
constexpr double kMetresPerMile = 1609.344;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kHpaPerInHg = 33.8639;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool allDigits(string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// Folds a run of digits into an int; every caller checks that the slice is all digits first.
int toInt(string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

bool startsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(string_view s, string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Splits on spaces, tabs, CR and LF, so a report wrapped over several lines gives the same tokens
// as one line. The returned views point into text, which must outlive them.
std::vector<string_view> tokenize(string_view text) {
  std::vector<string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' && text[j] != '\n') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  // The end-of-message sign, alone or stuck to the last group.
  while (!out.empty()) {
    // Strips trailing '=' from the last token; a token made only of '=' is dropped and the one
    // before it is checked too, so "Q1021=" and "Q1021 =" both end in "Q1021".
    string_view& last = out.back();
    while (!last.empty() && last.back() == '=') last.remove_suffix(1);
    if (!last.empty()) break;
    out.pop_back();
  }
  return out;
}

// Rejoins tokens from..to-1 with single spaces and clamps to to the token count; remarks and
// trends are stored in this normalised form, not as raw text.
std::string join(const std::vector<string_view>& tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
    if (!out.empty()) out += ' ';
    out.append(tokens[i]);
  }
  return out;
}

using namespace std::chrono;

// Epoch seconds of a UTC calendar time, or none when the day does not exist in that month, such as
// 30 February. Hour 24 adds 86400 seconds, so day 16 hour 24 equals day 17 at 00:00.
std::optional<std::int64_t> timeIn(int year, unsigned month, int day, int hour, int minute) {
  const year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) return std::nullopt;
  return static_cast<std::int64_t>(sys_days{ymd}.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60;
}

// Range check before any calendar lookup; day 31 passes here and is only rejected month by month
// in timeIn.
bool validDayTime(int day, int hour, int minute) {
  return day >= 1 && day <= 31 && hour >= 0 && hour <= 24 && minute >= 0 && minute <= 59 && !(hour == 24 && minute != 0);
}

// Tries the months around `reference` (from `firstOffset` on, `count` of them) in order.
template <typename Accept>
std::optional<std::int64_t> searchMonths(int day, int hour, int minute, std::int64_t reference, int firstOffset,
                                         int step, Accept accept) {
  if (!validDayTime(day, hour, minute)) return std::nullopt;
  const year_month_day ref{floor<days>(sys_seconds{seconds{reference}})};
  const year_month base{ref.year(), ref.month()};
  // Candidate months are base+firstOffset, then one and two steps further; the first whose date
  // exists and is accepted wins, and none are tried beyond those three.
  for (int i = 0; i < 3; ++i) {
    const year_month ym = base + months{firstOffset + i * step};
    const auto t = timeIn(static_cast<int>(ym.year()), static_cast<unsigned>(ym.month()), day, hour, minute);
    if (t && accept(*t)) return t;
  }
  return std::nullopt;
}

// The earliest time with this day, hour and minute at or after `after`.
std::optional<std::int64_t> nextDayTime(int day, int hour, int minute, std::int64_t after) {
  // The month search starts one day before after, so a group using hour 24 on the last day of the
  // previous month, which equals midnight at the start of after's month, is still found. With step
  // +1 it then tries that month and the two that follow.
  return searchMonths(day, hour, minute, after - 86400, 0, 1, [after](std::int64_t t) { return t >= after; });
}

// ddhhmmZ (issue or observation time).
bool isDayTimeZ(string_view s) { return s.size() == 7 && s[6] == 'Z' && allDigits(s.substr(0, 6)); }
// ddhh/ddhh (validity or change period).
bool isPeriod(string_view s) {
  // Two four-digit halves around a slash, as "1606/1712".
  return s.size() == 9 && s[4] == '/' && allDigits(s.substr(0, 4)) && allDigits(s.substr(5, 4));
}
bool isStation(string_view s) {
  // Four characters, a letter first, then letters or digits.
  return s.size() == 4 && isUpper(s[0]) && std::all_of(s.begin(), s.end(), [](char c) { return isUpper(c) || isDigit(c); });
}

// --- Groups shared by METAR and TAF ---------------------------------------------------------

bool parseWind(string_view s, Conditions& c) {
  // Numerator and denominator that turn the written speed into knots: 1/1 for KT, 1944/1000 for
  // MPS, 540/1000 for KMH. For example, 34009MPS gives 9 × 1944 / 1000 = 17.496, rounded to 17 kt.
  int factorNum = 1, factorDen = 1;  // to knots
  string_view body;
  if (endsWith(s, "KT")) body = s.substr(0, s.size() - 2);
  else if (endsWith(s, "MPS")) body = s.substr(0, s.size() - 3), factorNum = 1944, factorDen = 1000;
  else if (endsWith(s, "KMH")) body = s.substr(0, s.size() - 3), factorNum = 540, factorDen = 1000;
  else return false;
  // Three direction characters plus at least two for the speed.
  if (body.size() < 5) return false;
  const string_view dir = body.substr(0, 3);
  if (!(dir == "VRB" || dir == "///" || allDigits(dir))) return false;
  body.remove_prefix(3);
  string_view speed = body, gust;
  // Everything after G is the gust: 34018G28KT splits into speed 18 and gust 28.
  if (const auto g = body.find('G'); g != string_view::npos) {
    speed = body.substr(0, g);
    gust = body.substr(g + 1);
    if (gust.size() < 2 || gust.size() > 3 || !allDigits(gust)) return false;
  }
  // A "//" speed is accepted as not reported, so /////KT marks the wind as known with neither
  // direction nor speed set.
  if (!(speed == "//" || ((speed.size() == 2 || speed.size() == 3) && allDigits(speed)))) return false;
  if (allDigits(dir) && toInt(dir) > 360) return false;
  const auto knots = [&](string_view v) {
    return static_cast<int>(std::lround(static_cast<double>(toInt(v)) * factorNum / factorDen));
  };
  // From here on the group is accepted; a part that is missing leaves its optional unset rather
  // than zero.
  c.windKnown = true;
  if (dir == "VRB") c.windVariable = true;
  else if (allDigits(dir)) c.windDirDeg = toInt(dir);
  if (allDigits(speed)) c.windSpeedKt = knots(speed);
  if (!gust.empty()) c.gustKt = knots(gust);
  return true;
}

bool parseWindSector(string_view s, Conditions& c) {
  // dddVddd sector such as 210V280, both ends from 0 to 360.
  if (s.size() != 7 || s[3] != 'V' || !allDigits(s.substr(0, 3)) || !allDigits(s.substr(4, 3))) return false;
  const int from = toInt(s.substr(0, 3)), to = toInt(s.substr(4, 3));
  if (from > 360 || to > 360) return false;
  c.varFromDeg = from;
  c.varToDeg = to;
  return true;
}

// A statute-mile figure before "SM": "10", "1/2", "3/4".
std::optional<double> parseMiles(string_view s) {
  // Whole miles as plain digits; otherwise a fraction of at most two digits on each side with a
  // nonzero denominator, so "3/4" gives 0.75.
  if (allDigits(s)) return static_cast<double>(toInt(s));
  const auto slash = s.find('/');
  if (slash == string_view::npos) return std::nullopt;
  const string_view num = s.substr(0, slash), den = s.substr(slash + 1);
  if (!allDigits(num) || !allDigits(den) || toInt(den) == 0 || num.size() > 2 || den.size() > 2) return std::nullopt;
  return static_cast<double>(toInt(num)) / toInt(den);
}

// Visibility in one token (metres, ////, P6SM, 1/2SM, M1/4SM) or, with `whole`, "1 1/2SM".
bool parseVisibility(string_view s, Conditions& c, std::optional<string_view> whole = std::nullopt) {
  // Four-digit metres or "////". 9999 stands for 10 km or more and is stored as 10000; "////"
  // keeps the text but sets no value. This is skipped when whole is given, because the joined form
  // always ends in SM.
  if (!whole && s.size() == 4 && (allDigits(s) || s == "////")) {
    c.visib = std::string(s);
    if (allDigits(s)) c.visibilityMeters = toInt(s) >= 9999 ? 10000.0 : static_cast<double>(toInt(s));
    return true;
  }
  // Metres with NDV after them, as 6000NDV: the value is read as above, and visib keeps only the
  // four digits.
  if (!whole && s.size() == 7 && allDigits(s.substr(0, 4)) && s.substr(4) == "NDV") {
    c.visib = std::string(s.substr(0, 4));
    c.visibilityMeters = toInt(s.substr(0, 4)) >= 9999 ? 10000.0 : static_cast<double>(toInt(s.substr(0, 4)));
    return true;
  }
  // The length check guarantees a non-empty figure before figure[0] is read.
  if (!endsWith(s, "SM") || s.size() < 3) return false;
  string_view figure = s.substr(0, s.size() - 2);
  char qualifier = 0;
  // A P or M qualifier is taken only on a single-token figure: "P6SM" gives qualifier P and 6
  // miles.
  if (!whole && (figure[0] == 'P' || figure[0] == 'M')) qualifier = figure[0], figure.remove_prefix(1);
  const auto miles = parseMiles(figure);
  if (!miles) return false;
  double total = *miles;
  if (whole) {
    // The joined form needs a fraction after the whole number. "1 1/2SM" gives 1 + 0.5 = 1.5 mi,
    // while "1 2SM" is refused, and the two tokens are then parsed on their own.
    if (figure.find('/') == string_view::npos) return false;
    total += toInt(*whole);
    c.visib = std::string(*whole) + " " + std::string(s);
  } else {
    c.visib = std::string(s);
  }
  c.visibQualifier = qualifier;
  // Stored in metres, for example 1.5 mi × 1609.344 = 2414.016 m; flightCategory converts the
  // value back to miles.
  c.visibilityMeters = total * kMetresPerMile;
  return true;
}

bool isWeatherCode(string_view s) {
  // The two-letter codes accepted inside a present-weather group.
  static constexpr std::array<string_view, 30> kCodes = {
      "MI", "PR", "BC", "DR", "BL", "SH", "TS", "FZ", "DZ", "RA", "SN", "SG", "IC", "PL", "GR",
      "GS", "UP", "BR", "FG", "FU", "VA", "DU", "SA", "HZ", "PY", "PO", "SQ", "FC", "SS", "DS"};
  return std::find(kCodes.begin(), kCodes.end(), s) != kCodes.end();
}

// Present weather: [-+]? (VC)? then two-letter codes; "//" for not observed.
bool isPresentWeather(string_view s) {
  // "//" alone stands for not observed and is kept as a weather entry.
  if (s == "//") return true;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (startsWith(s, "VC")) s.remove_prefix(2);
  // After the intensity and VC prefixes, one to four two-letter codes must remain: "-TSRA" reads
  // as TS then RA, and "+SHRA" as SH then RA.
  if (s.empty() || s.size() % 2 != 0 || s.size() > 8) return false;
  for (std::size_t i = 0; i < s.size(); i += 2)
    if (!isWeatherCode(s.substr(i, 2))) return false;
  return true;
}

bool parseCloud(string_view s, Conditions& c) {
  if (s == "SKC" || s == "CLR" || s == "NSC" || s == "NCD") {
    c.skyClear = std::string(s);
    return true;
  }
  // VVnnn is in hundreds of feet, so VV002 gives 200 ft. VV/// marks vertical visibility as
  // reported with no height, which still makes skyKnown true.
  if (startsWith(s, "VV") && s.size() == 5) {
    const string_view h = s.substr(2);
    if (h == "///") {
      c.verticalVisKnown = true;
      return true;
    }
    if (!allDigits(h)) return false;
    c.verticalVisKnown = true;
    c.verticalVisFt = toInt(h) * 100;
    return true;
  }
  if (s.size() < 6) return false;
  // Cover, a three-digit base in hundreds of feet, then an optional type. BKN008 gives BKN at 800
  // ft; OVC015CB gives OVC at 1500 ft with type CB; "//////" gives a "///" layer with no base.
  const string_view cover = s.substr(0, 3), height = s.substr(3, 3), type = s.substr(6);
  if (!(cover == "FEW" || cover == "SCT" || cover == "BKN" || cover == "OVC" || cover == "///")) return false;
  if (!(allDigits(height) || height == "///")) return false;
  if (!(type.empty() || type == "CB" || type == "TCU" || type == "///")) return false;
  CloudLayer layer;
  layer.cover = std::string(cover);
  if (allDigits(height)) layer.baseFt = toInt(height) * 100;
  // A "///" type is stored as empty.
  if (type != "///") layer.type = std::string(type);
  c.clouds.push_back(std::move(layer));
  return true;
}

// One group of the conditions part (wind, visibility, weather, sky). `next` lets a whole
// number join the fraction after it ("1 1/2SM"); returns how many tokens it used, 0 if none.
int parseConditionGroup(string_view s, std::optional<string_view> next, Conditions& c) {
  // Checks run in a fixed order: wind and sector, CAVOK, NSW, the two-token visibility,
  // single-token visibility, sky, then present weather. The first match wins.
  if (parseWind(s, c) || parseWindSector(s, c)) return 1;
  if (s == "CAVOK") {
    // CAVOK also fills visibility as 10 km, so flightCategory sees a visibility, and skyKnown
    // reports a known sky.
    c.cavok = true;
    c.visib = "9999";
    c.visibilityMeters = 10000.0;
    return 1;
  }
  if (s == "NSW") {
    c.noSignificantWeather = true;
    return 1;
  }
  // A one- or two-digit number joins the next token only when that token is a fraction in SM; both
  // tokens then count as used.
  if (next && s.size() <= 2 && allDigits(s) && parseVisibility(*next, c, s)) return 2;
  if (parseVisibility(s, c)) return 1;
  if (parseCloud(s, c)) return 1;
  if (isPresentWeather(s)) {
    c.weather.emplace_back(s);
    return 1;
  }
  return 0;
}

bool parseRvr(string_view s, std::vector<RunwayVisualRange>& out) {
  // The runway is two digits plus an optional L, C or R before the slash, so the slash sits at
  // index 3 or 4.
  if (s.size() < 8 || s[0] != 'R' || !isDigit(s[1]) || !isDigit(s[2])) return false;
  const auto slash = s.find('/');
  if (slash == string_view::npos || slash > 4) return false;
  const string_view runway = s.substr(1, slash - 1);
  if (runway.size() == 3 && runway[2] != 'L' && runway[2] != 'C' && runway[2] != 'R') return false;
  string_view v = s.substr(slash + 1);
  // A value made only of slashes is consumed without adding an entry, so it does not end up in
  // unknown.
  if (v.find_first_not_of('/') == string_view::npos) {  // R27/////: not available
    return true;
  }
  RunwayVisualRange rvr;
  rvr.runway = std::string(runway);
  bool feet = false;
  // A trailing U, D or N is the trend, with or without a slash before it: "1100D" and "1100/D"
  // both give trend D.
  if (!v.empty() && (v.back() == 'U' || v.back() == 'D' || v.back() == 'N')) {
    rvr.trend = std::string(1, v.back());
    v.remove_suffix(1);
    if (!v.empty() && v.back() == '/') v.remove_suffix(1);
  }
  if (endsWith(v, "FT")) feet = true, v.remove_suffix(2);
  // Each bound is four digits with an optional P or M, converted to feet. In R27L/1100D the value
  // is in metres, so 1100 × 3.28084 = 3608.924 rounds to 3609 ft; R04R/2200V4000FT keeps 2200 and
  // 4000 ft.
  const auto value = [&](string_view part, std::string* prefix) -> std::optional<int> {
    if (!part.empty() && (part[0] == 'P' || part[0] == 'M')) {
      if (prefix) *prefix = std::string(1, part[0]);
      part.remove_prefix(1);
    }
    if (part.size() != 4 || !allDigits(part)) return std::nullopt;
    const int n = toInt(part);
    return feet ? n : static_cast<int>(std::lround(n * kFeetPerMetre));
  };
  const auto vpos = v.find('V');
  // The low bound's prefix is stored; a prefix on the high bound replaces it.
  const auto low = value(v.substr(0, vpos), &rvr.prefix);
  if (!low) return false;
  rvr.minFt = *low;
  if (vpos != string_view::npos) {
    std::string topPrefix;
    const auto high = value(v.substr(vpos + 1), &topPrefix);
    if (!high) return false;
    rvr.maxFt = *high;
    if (!topPrefix.empty()) rvr.prefix = topPrefix;
  }
  out.push_back(std::move(rvr));
  return true;
}

// Two digits with an optional leading M for minus: "M03" gives -3, and one or three digits are
// refused.
std::optional<int> parseTemp(string_view s) {
  bool minus = false;
  if (!s.empty() && s[0] == 'M') minus = true, s.remove_prefix(1);
  if (s.size() != 2 || !allDigits(s)) return std::nullopt;
  return minus ? -toInt(s) : toInt(s);
}

// Runway state: R06L/290050, R24/CLRD//.
bool parseRunwayState(string_view s, std::vector<std::string>& out) {
  // The runway, then exactly six characters after the slash: either digits and slashes, or CLRD//.
  if (s.size() < 10 || s[0] != 'R' || !isDigit(s[1]) || !isDigit(s[2])) return false;
  const auto slash = s.find('/');
  if (slash == string_view::npos || slash > 4 || s.size() - slash - 1 != 6) return false;
  const string_view state = s.substr(slash + 1);
  const bool coded = std::all_of(state.begin(), state.end(), [](char c) { return isDigit(c) || c == '/'; });
  if (!coded && state != "CLRD//") return false;
  out.emplace_back(s);
  return true;
}

bool parseTempDew(string_view s, Metar& m) {
  // "/////" means both values are missing; it is accepted with neither value set.
  if (s == "/////") return true;  // both missing
  const auto slash = s.find('/');
  if (slash == string_view::npos || s.size() < 3) return false;
  const string_view t = s.substr(0, slash), d = s.substr(slash + 1);
  const bool tMissing = t == "//" || t.empty();
  const bool dMissing = d == "//" || d.empty();
  const auto tv = parseTemp(t), dv = parseTemp(d);
  // Each side must parse or be missing, and at least one must be present. "05//" keeps 5 °C with
  // no dew point; "M01/M03" gives -1 and -3.
  if ((!tv && !tMissing) || (!dv && !dMissing) || (tMissing && dMissing)) return false;
  m.tempC = tv;
  m.dewpointC = dv;
  return true;
}

bool parsePressure(string_view s, Metar& m) {
  if (s.size() != 5 || (s[0] != 'Q' && s[0] != 'A')) return false;
  const string_view v = s.substr(1);
  // Q//// or A//// is consumed with nothing set.
  if (v == "////") return true;
  if (!allDigits(v)) return false;
  // Q gives hectopascals directly. A gives hundredths of an inch and is also converted to hPa to
  // one decimal: A2992 gives 29.92 inHg, and 29.92 × 33.8639 = 1013.208, stored as 1013.2.
  if (s[0] == 'Q') {
    m.altimHpa = toInt(v);
  } else {
    m.altimInHg = toInt(v) / 100.0;
    m.altimHpa = std::round(*m.altimInHg * kHpaPerInHg * 10.0) / 10.0;
  }
  return true;
}

// "WS R27", "WS RWY27", "WS ALL RWY": returns the tokens used.
int parseMetarWindShear(const std::vector<string_view>& t, std::size_t i, Metar& m) {
  // Returns 0 when the form is not recognised, so WS goes to unknown and the next token is parsed
  // on its own. "WS RWY27" and "WS R27" both store "R27"; "WS ALL RWY" uses three tokens.
  if (t[i] != "WS" || i + 1 >= t.size()) return 0;
  const string_view a = t[i + 1];
  if (a == "ALL" && i + 2 < t.size() && t[i + 2] == "RWY") {
    m.windShear.emplace_back("ALL RWY");
    return 3;
  }
  string_view rwy = a;
  if (startsWith(rwy, "RWY")) rwy.remove_prefix(3);
  else if (startsWith(rwy, "R")) rwy.remove_prefix(1);
  else return 0;
  if (rwy.size() < 2 || rwy.size() > 3 || !isDigit(rwy[0]) || !isDigit(rwy[1])) return 0;
  m.windShear.push_back("R" + std::string(rwy));
  return 2;
}

bool isTrendStart(string_view s) { return s == "NOSIG" || s == "BECMG" || s == "TEMPO"; }

}  // namespace

std::optional<int> Conditions::ceilingFt() const {
  // Vertical visibility is the starting ceiling, and any lower BKN or OVC base replaces it.
  // "BKN008 OVC015CB" gives 800 ft; FEW and SCT never count, and layers without a base are
  // skipped.
  std::optional<int> ceiling = verticalVisFt;
  for (const auto& layer : clouds) {
    if ((layer.cover == "BKN" || layer.cover == "OVC") && layer.baseFt && (!ceiling || *layer.baseFt < *ceiling))
      ceiling = layer.baseFt;
  }
  return ceiling;
}

bool Conditions::skyKnown() const {
  if (cavok || !skyClear.empty() || verticalVisKnown) return true;
  // A layer counts only when its cover or its base was read, so a lone "//////" layer leaves the
  // sky unknown.
  return std::any_of(clouds.begin(), clouds.end(), [](const CloudLayer& l) { return l.cover != "///" || l.baseFt; });
}

std::string Conditions::coverSummary() const {
  // CAVOK and then vertical visibility take precedence over layers. Otherwise the most covering of
  // FEW < SCT < BKN < OVC is returned, whatever its height; only with no such layer is the clear
  // code returned, which may be empty.
  if (cavok) return "CAVOK";
  if (verticalVisKnown) return "VV";
  static constexpr std::array<string_view, 4> kOrder = {"FEW", "SCT", "BKN", "OVC"};
  int best = -1;
  for (const auto& layer : clouds) {
    const auto it = std::find(kOrder.begin(), kOrder.end(), layer.cover);
    if (it != kOrder.end()) best = std::max(best, static_cast<int>(it - kOrder.begin()));
  }
  if (best >= 0) return std::string(kOrder[static_cast<std::size_t>(best)]);
  return skyClear;
}

const char* toString(FlightCategory category) {
  switch (category) {
    case FlightCategory::VFR: return "VFR";
    case FlightCategory::MVFR: return "MVFR";
    case FlightCategory::IFR: return "IFR";
    case FlightCategory::LIFR: return "LIFR";
    case FlightCategory::Unknown: break;
  }
  return "";
}

FlightCategory flightCategory(const Conditions& c) {
  const bool visKnown = c.visibilityMeters.has_value();
  // Unknown only when both are missing; when just one is known, the other side stays VFR and the
  // known one decides.
  if (!visKnown && !c.skyKnown()) return FlightCategory::Unknown;
  FlightCategory byCeiling = FlightCategory::VFR, byVis = FlightCategory::VFR;
  if (const auto ceiling = c.ceilingFt()) {
    if (*ceiling < 500) byCeiling = FlightCategory::LIFR;
    else if (*ceiling < 1000) byCeiling = FlightCategory::IFR;
    else if (*ceiling <= 3000) byCeiling = FlightCategory::MVFR;
  }
  if (visKnown) {
    // "P6SM" means more than its figure, "M1/4SM" less; the epsilon absorbs the metre round trip.
    constexpr double eps = 1e-6;
    const double miles = *c.visibilityMeters / kMetresPerMile;
    const char q = c.visibQualifier;
    // With M the figure is an upper bound, so reaching the limit already counts as below: M1SM is
    // LIFR. With P it is a lower bound, so P5SM is not at most 5 and stays VFR, while a plain 5SM
    // is MVFR.
    const auto below = [&](double limit) { return q == 'M' ? miles <= limit + eps : miles < limit - eps; };
    const auto atMost = [&](double limit) { return q == 'P' ? miles < limit - eps : miles <= limit + eps; };
    if (below(1)) byVis = FlightCategory::LIFR;
    else if (below(3)) byVis = FlightCategory::IFR;
    else if (atMost(5)) byVis = FlightCategory::MVFR;
  }
  // The enum order is VFR < MVFR < IFR < LIFR, so max picks the worse. A ceiling of 800 ft (IFR)
  // with 1 1/2SM (IFR) gives IFR.
  return std::max(byCeiling, byVis);
}

std::optional<std::int64_t> placeDayTime(int day, int hour, int minute, std::int64_t reference) {
  // Tries the reference month, then the two before it. With a reference on 2 March and day 31 hour
  // 12, 31 March is after the reference and 31 February does not exist, so 31 January is returned.
  return searchMonths(day, hour, minute, reference, 0, -1, [reference](std::int64_t t) { return t <= reference; });
}

ReportKind classifyReport(std::string_view text) {
  const auto t = tokenize(text);
  std::size_t i = 0;
  if (i < t.size() && t[i] == "TAF") return ReportKind::Taf;
  if (i < t.size() && (t[i] == "METAR" || t[i] == "SPECI")) return ReportKind::Metar;
  if (i < t.size() && isStation(t[i])) ++i;
  if (i < t.size() && isDayTimeZ(t[i])) ++i;
  // Without a leading TAF, METAR or SPECI, a station, an optional issue time and then a validity
  // group mean TAF; i >= 1 requires at least one of the first two to have matched. "ZSPD 160500Z
  // 1606/1712" is a TAF and "ZSPD 160500Z 34009MPS" a METAR.
  return i < t.size() && i >= 1 && isPeriod(t[i]) ? ReportKind::Taf : ReportKind::Metar;
}

Metar decodeMetar(std::string_view text, std::int64_t referenceTime) {
  Metar m;
  m.raw = std::string(text);
  const auto t = tokenize(text);
  std::size_t i = 0;
  // The type and a leading COR are optional; the station and time are required, and decoding
  // throws without them.
  if (i < t.size() && (t[i] == "METAR" || t[i] == "SPECI")) m.reportType = std::string(t[i++]);
  if (i < t.size() && t[i] == "COR") m.corrected = true, ++i;
  if (i >= t.size() || !isStation(t[i])) throw DecodeError("no station code");
  m.station = std::string(t[i++]);
  if (i >= t.size() || !isDayTimeZ(t[i])) throw DecodeError("no observation time (ddhhmmZ)");
  const string_view when = t[i++];
  // The observation is placed at or before the reference time, within the reference month or the
  // two before it.
  const auto obs = placeDayTime(toInt(when.substr(0, 2)), toInt(when.substr(2, 2)), toInt(when.substr(4, 2)), referenceTime);
  if (!obs) throw DecodeError("observation time out of range: " + std::string(when));
  m.obsTime = *obs;
  for (; i < t.size(); ++i) {
    const string_view s = t[i];
    // Each token goes through the checks below in order; the first that accepts it consumes it,
    // and a token that none accepts is kept in unknown.
    if (s == "NIL") {
      m.nil = true;
      continue;
    }
    if (s == "AUTO") {
      m.autoReport = true;
      continue;
    }
    if (s == "COR") {
      m.corrected = true;
      continue;
    }
    if (s == "RMK") {
      m.remarks = join(t, i, t.size());
      break;
    }
    // A trend runs up to RMK or the end; i is set to end - 1, so the loop's ++i lands on RMK,
    // which then fills remarks.
    if (isTrendStart(s)) {
      std::size_t end = i;
      while (end < t.size() && t[end] != "RMK") ++end;
      m.trend = join(t, i, end);
      i = end - 1;
      continue;
    }
    const std::optional<string_view> next = i + 1 < t.size() ? std::optional(t[i + 1]) : std::nullopt;
    if (const int used = parseConditionGroup(s, next, m.conditions)) {
      // Skips the fraction token already joined to a whole-mile number.
      i += static_cast<std::size_t>(used - 1);
      continue;
    }
    // Runway state is tried before RVR so that a group whose six state characters are all slashes
    // counts as runway state, rather than as an unavailable RVR, which parseRvr would drop.
    if (parseRunwayState(s, m.runwayState) || parseRvr(s, m.rvr) || parseTempDew(s, m) || parsePressure(s, m)) continue;
    // RE followed by a weather group is recent weather; "RESHRA" is stored as written.
    if (startsWith(s, "RE") && isPresentWeather(s.substr(2))) {
      m.recentWeather.emplace_back(s);
      continue;
    }
    if (const int used = parseMetarWindShear(t, i, m)) {
      i += static_cast<std::size_t>(used - 1);
      continue;
    }
    m.unknown.emplace_back(s);
  }
  return m;
}

namespace {

struct TafContext {
  Taf& taf;
  std::int64_t anchor;  // validity start: every later day-hour group is at or after it

  // ddhh at minute 0, the earliest such time at or after the validity start. With validity from
  // day 16 06:00, "1606" is that same instant and "1700" is the next midnight.
  std::optional<std::int64_t> at(string_view ddhh) const {
    return nextDayTime(toInt(ddhh.substr(0, 2)), toInt(ddhh.substr(2, 2)), 0, anchor);
  }
  // ddhh/ddhh after the validity start; the end after the start.
  bool period(string_view s, std::int64_t& from, std::int64_t& to) const {
    if (!isPeriod(s)) return false;
    const auto a = at(s.substr(0, 4));
    if (!a) return false;
    // The end is searched from one second after the start, so it never equals the start, and
    // "1624" reads as day 17 00:00.
    const auto b = nextDayTime(toInt(s.substr(5, 2)), toInt(s.substr(7, 2)), 0, *a + 1);
    if (!b) return false;
    from = *a;
    to = *b;
    return true;
  }
};

// TX21/1606Z, TNM03/1705Z
bool parseTafTemperature(string_view s, const TafContext& ctx) {
  if (s.size() < 9 || (!startsWith(s, "TX") && !startsWith(s, "TN")) || s.back() != 'Z') return false;
  const auto slash = s.find('/');
  if (slash == string_view::npos) return false;
  // The temperature lies between the two letters and the slash, and the day-hour lies between the
  // slash and Z: "TNM03/1705Z" gives -3 at day 17 05:00.
  const auto temp = parseTemp(s.substr(2, slash - 2));
  const string_view when = s.substr(slash + 1, s.size() - slash - 2);
  if (!temp || when.size() != 4 || !allDigits(when)) return false;
  const auto time = ctx.at(when);
  if (!time) return false;
  // Applies to the whole TAF, not to the current period; a later TX or TN overwrites an earlier
  // one.
  if (s[1] == 'X') ctx.taf.maxTempC = temp, ctx.taf.maxTempTime = time;
  else ctx.taf.minTempC = temp, ctx.taf.minTempTime = time;
  return true;
}

bool isTafWindShear(string_view s) {
  // WS, a three-digit height, a slash, then a wind group checked by parseWind on a throwaway
  // Conditions, so the period's own wind is untouched.
  if (s.size() < 11 || !startsWith(s, "WS") || s[5] != '/' || !allDigits(s.substr(2, 3))) return false;
  Conditions scratch;
  return parseWind(s.substr(6), scratch);
}

}  // namespace

Taf decodeTaf(std::string_view text, std::int64_t referenceTime) {
  Taf taf;
  taf.raw = std::string(text);
  const auto t = tokenize(text);
  std::size_t i = 0;
  if (i < t.size() && t[i] == "TAF") ++i;
  // AMD and COR may come in either order and more than once.
  for (; i < t.size() && (t[i] == "AMD" || t[i] == "COR"); ++i) (t[i] == "AMD" ? taf.amended : taf.corrected) = true;
  if (i >= t.size() || !isStation(t[i])) throw DecodeError("no station code");
  taf.station = std::string(t[i++]);
  if (i < t.size() && isDayTimeZ(t[i])) {
    const string_view w = t[i++];
    taf.issueTime = placeDayTime(toInt(w.substr(0, 2)), toInt(w.substr(2, 2)), toInt(w.substr(4, 2)), referenceTime);
    if (!taf.issueTime) throw DecodeError("issue time out of range: " + std::string(w));
  }
  // NIL ends decoding: the remaining tokens go to unknown, and no periods are created.
  if (i < t.size() && t[i] == "NIL") {
    taf.nil = true;
    for (++i; i < t.size(); ++i) taf.unknown.emplace_back(t[i]);
    return taf;
  }
  if (i >= t.size() || !isPeriod(t[i])) throw DecodeError("no validity period (ddhh/ddhh)");
  {
    const string_view v = t[i++];
    // Validity starts at most a day before issue (amendments) and within a day after it.
    const std::int64_t base = taf.issueTime.value_or(referenceTime);
    // For issue time 160500Z, "1606/1712" starts on day 16 at 06:00 and ends on day 17 at 12:00.
    const auto from = nextDayTime(toInt(v.substr(0, 2)), toInt(v.substr(2, 2)), 0, base - 86400);
    const auto to = from ? nextDayTime(toInt(v.substr(5, 2)), toInt(v.substr(7, 2)), 0, *from + 1) : std::nullopt;
    if (!from || !to) throw DecodeError("validity out of range: " + std::string(v));
    taf.validFrom = *from;
    taf.validTo = *to;
  }
  TafContext ctx{taf, taf.validFrom};
  // The base period spans the whole validity until an FM group shortens it.
  taf.periods.push_back(TafPeriod{taf.validFrom, taf.validTo, {}, std::nullopt, {}, {}});
  // current is reset after every push_back, because growing the vector may move its elements and
  // leave an older pointer invalid.
  TafPeriod* current = &taf.periods.back();
  std::size_t lastFm = 0;  // index of the period an FM group ends (the base period at first)

  for (; i < t.size(); ++i) {
    const string_view s = t[i];
    if (s == "RMK") {
      taf.remarks = join(t, i, t.size());
      break;
    }
    if (s == "CNL") {
      taf.cancelled = true;
      continue;
    }
    // FMddhhmm: a new base from that time on.
    if (s.size() == 8 && startsWith(s, "FM") && allDigits(s.substr(2))) {
      // The FM time is placed from the validity start, with minutes. If it cannot be placed, the
      // token falls through to the checks below.
      const auto from = nextDayTime(toInt(s.substr(2, 2)), toInt(s.substr(4, 2)), toInt(s.substr(6, 2)), taf.validFrom);
      if (from) {
        // Only the last base or FM period is shortened; BECMG and TEMPO periods opened in between
        // keep their own ends. "FM170900" ends the previous base at day 17 09:00 and opens an FM
        // period that runs to the validity end.
        taf.periods[lastFm].timeTo = *from;
        taf.periods.push_back(TafPeriod{*from, taf.validTo, "FM", std::nullopt, {}, {}});
        lastFm = taf.periods.size() - 1;
        current = &taf.periods.back();
        continue;
      }
    }
    // BECMG / TEMPO / PROBnn [TEMPO] ddhh/ddhh
    {
      std::string change;
      std::optional<int> probability;
      std::size_t j = i;
      // PROB30 or PROB40 may be followed by TEMPO: "PROB30 TEMPO 1700/1704" gives change "PROB30
      // TEMPO" and probability 30.
      if ((t[j] == "PROB30" || t[j] == "PROB40")) {
        probability = toInt(t[j].substr(4));
        change = std::string(t[j]);
        ++j;
        if (j < t.size() && t[j] == "TEMPO") change += " TEMPO", ++j;
      } else if (t[j] == "BECMG" || t[j] == "TEMPO") {
        change = std::string(t[j]);
        ++j;
      }
      std::int64_t from = 0, to = 0;
      // A change opens a period only when a ddhh/ddhh follows; i then points at that period token,
      // so the loop resumes after it. Otherwise nothing is consumed and the word is parsed below,
      // which puts a bare TEMPO into unknown.
      if (!change.empty() && j < t.size() && ctx.period(t[j], from, to)) {
        taf.periods.push_back(TafPeriod{from, to, change, probability, {}, {}});
        current = &taf.periods.back();
        i = j;
        continue;
      }
    }
    const std::optional<string_view> next = i + 1 < t.size() ? std::optional(t[i + 1]) : std::nullopt;
    // Condition groups go to the latest opened period, whether base, FM or change.
    if (const int used = parseConditionGroup(s, next, current->conditions)) {
      i += static_cast<std::size_t>(used - 1);
      continue;
    }
    // Tried only after the condition parsers have refused the token.
    if (parseTafTemperature(s, ctx)) continue;
    if (isTafWindShear(s)) {
      current->windShear = std::string(s);
      continue;
    }
    taf.unknown.emplace_back(s);
  }
  return taf;
}

}  // namespace vireo::weather
