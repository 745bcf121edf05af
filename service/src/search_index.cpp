/*
 * Builds an in-memory copy of every table listed in kNavTables and answers text and location
 * searches from it, writing reply JSON as text instead of serialising rows again. build reads each
 * table once and stores each row's JSON with its distance member cut out. It sorts identifiers and
 * alternates for prefix lookups, orders records by latitude, and folds names through a scratch
 * SQLite trigram index so their trigrams agree with the full-text index. matchText and searchText
 * rank, dedupe and page text hits per table. searchByLocation scans a latitude band, filters by
 * distance and splices each distance back in at distanceAt, and objectText assembles both replies
 * with keys sorted.
 */
#include "search_index.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "geo.hpp"

namespace vireo::service {

using nlohmann::json;

namespace {

// Used as raw text in both directions: build finds it in each serialised row, and searchByLocation
// writes it back in front of the distance value.
constexpr std::string_view kDistanceKey = "\"distance_nm\":";

// True when every byte is below 0x80, so any UTF-8 multibyte sequence makes it false; an empty
// string counts as ASCII.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lowercases only A to Z and returns every other byte unchanged, so UTF-8 lead and continuation
// bytes pass through untouched.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Strict UTF-8 decoding; false on malformed text (which the full-text index
// reads its own way, so such names are left to it).
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t code = 0;
    // The lead byte fixes the sequence length and supplies its payload bits; for example 0xC3 0xA9
    // starts with code 0x03, and the loop then makes (0x03 << 6) | 0x29 = 0xE9.
    if (lead < 0x80) length = 1, code = lead;
    else if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1Fu;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0Fu;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07u;
    else return false;
    // A sequence cut off by the end of the text is rejected rather than read past the end.
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Smallest code point each length may carry, indexed by length, so overlong forms are
    // rejected; values above U+10FFFF, UTF-16 surrogates and NUL are refused as well.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0) return false;
    out.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Encodes one code point as 1 to 4 UTF-8 bytes, choosing the length from the same thresholds
// decodeUtf8 enforces.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// How the trigram tokenizer folds each of `codes` (outside ASCII), learnt from
// the tokenizer itself: each code is indexed between two letters and read back
// from the vocabulary. Codes it does not report stay absent.
std::unordered_map<char32_t, char32_t> learnFolding(const std::set<char32_t>& codes) {
  std::unordered_map<char32_t, char32_t> folding;
  if (codes.empty()) return folding;
  // A private in-memory database, so the probes never touch the service's own database; the
  // fts5vocab 'instance' table lists each term a row produced, with that row's id in `doc`.
  Database scratch(":memory:");
  scratch.exec(
      "CREATE VIRTUAL TABLE fold USING fts5(x, tokenize='trigram');"
      "CREATE VIRTUAL TABLE fold_terms USING fts5vocab(fold, 'instance');");
  auto insert = scratch.prepare("INSERT INTO fold (rowid, x) VALUES (?, ?)");
  for (const char32_t code : codes) {
    // Each probe is 'a', the code, 'a', stored with the code point as its rowid, so its only
    // trigram has the folded character in the middle; if a code folds, the term's middle differs
    // from the code and `doc` still names the original.
    std::string text = "a";
    appendUtf8(text, code);
    text.push_back('a');
    insert.bind(1, static_cast<std::int64_t>(code)).bind(2, text);
    insert.run();
    insert.reset();
  }
  auto terms = scratch.prepare("SELECT doc, term FROM fold_terms");
  std::vector<char32_t> decoded;
  while (terms.step()) {
    // Only terms of exactly three code points framed by 'a' are taken; any other outcome leaves
    // the code unmapped, which build treats as an unfoldable name.
    if (decodeUtf8(terms.getText(1), decoded) && decoded.size() == 3 && decoded[0] == 'a' && decoded[2] == 'a')
      folding[static_cast<char32_t>(terms.getInt(0))] = decoded[1];
  }
  return folding;
}

// Packs three bytes big-endian into 24 bits, e.g. "abc" gives 'a' << 16 | 'b' << 8 | 'c', so
// sorting the numbers orders trigrams bytewise; callers keep i + 2 inside the text.
std::uint32_t trigramAt(std::string_view text, std::size_t i) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 2]));
}

// build selects every column with *, so positions are looked up by name; a column that is not
// there throws DbError.
int columnIndex(const Statement& stmt, std::string_view name) {
  for (int i = 0; i < stmt.columnCount(); ++i) {
    if (stmt.columnName(i) == name) return i;
  }
  throw DbError("search index: no column " + std::string(name));
}

// A JSON object from members already serialised, keys in the order the JSON
// library writes them.
std::string objectText(std::vector<std::pair<std::string_view, std::string>> members) {
  // Keys are ordered bytewise, so total, page, limit and airports come out as airports, limit,
  // page, total; values are appended verbatim and must already be JSON text.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = "{";
  for (const auto& [key, value] : members) {
    // Size above one means a member already follows the opening brace, so a comma is needed first.
    if (out.size() > 1) out.push_back(',');
    out.push_back('"');
    out.append(key);
    out.append("\":");
    out.append(value);
  }
  out.push_back('}');
  return out;
}

}  // namespace

// The whole index is built before it is returned; a stop request returns null and drops the
// partial tables.
std::shared_ptr<const SearchIndex> SearchIndex::build(Database& db, std::stop_token stop) {
  std::shared_ptr<SearchIndex> index(new SearchIndex());
  // Per table, row id to record position, used only to attach search_names rows to their records.
  std::vector<std::unordered_map<std::int64_t, std::uint32_t>> recordOfId(kNavTables.size());
  index->tables_.resize(kNavTables.size());

  for (std::size_t t = 0; t < kNavTables.size(); ++t) {
    const NavTable& spec = kNavTables[t];
    Table& table = index->tables_[t];
    table.spec = &spec;
    // Rows arrive in spec.order and record positions follow it, so later ties broken by record
    // keep this order.
    auto rows = db.prepare(std::string("SELECT * FROM ") + spec.table + " ORDER BY " + spec.order);
    const int idColumn = columnIndex(rows, "id");
    const int latColumn = columnIndex(rows, spec.latColumn);
    const int lonColumn = columnIndex(rows, spec.lonColumn);
    const int identColumn = columnIndex(rows, spec.identColumn);
    const int altColumn = spec.altColumn ? columnIndex(rows, spec.altColumn) : -1;
    while (rows.step()) {
      if (stop.stop_requested()) return nullptr;
      const auto record = static_cast<std::uint32_t>(table.records.size());
      Record r{rows.getInt(idColumn), rows.getDouble(latColumn), rows.getDouble(lonColumn), {}, 0};
      // Serialised once with a distance in place, to know where a distance goes.
      json row = rowObject(rows);
      // A zero serialises as the single character 0, so the member is exactly the key plus one
      // byte wherever the library places it.
      row["distance_nm"] = 0;
      r.json = jsonText(row);
      const std::size_t at = r.json.find(kDistanceKey);
      const std::size_t length = kDistanceKey.size() + 1;
      // Example: {"a":1,"distance_nm":0,"z":2} drops the member and its comma to give
      // {"a":1,"z":2} with distanceAt at "z"; for a last member, {"a":1,"distance_nm":0} drops the
      // comma before it, giving {"a":1} with distanceAt at the closing brace.
      if (r.json[at + length] == ',') {
        r.json.erase(at, length + 1);
        r.distanceAt = at;
      } else {  // the last member
        r.json.erase(at - 1, length + 1);
        r.distanceAt = at - 1;
      }
      table.records.push_back(std::move(r));
      // A repeated id maps to the later record.
      recordOfId[t][table.records.back().id] = record;
      table.idents.push_back({rows.getText(identColumn), record});
      if (altColumn >= 0) table.alts.push_back({rows.getText(altColumn), record});
    }
    // Ties on text fall back to record position, so equal identifiers keep table order.
    const auto byText = [](const Key& a, const Key& b) { return a.text != b.text ? a.text < b.text : a.record < b.record; };
    std::sort(table.idents.begin(), table.idents.end(), byText);
    std::sort(table.alts.begin(), table.alts.end(), byText);
    // A permutation of record positions; the records themselves stay in table order.
    table.byLatitude.resize(table.records.size());
    for (std::uint32_t i = 0; i < table.byLatitude.size(); ++i) table.byLatitude[i] = i;
    std::sort(table.byLatitude.begin(), table.byLatitude.end(),
              [&](std::uint32_t a, std::uint32_t b) { return table.records[a].lat < table.records[b].lat; });
  }

  // Names, folded as the full-text index folds them.
  struct RawName {
    std::size_t table;
    std::uint32_t record;
    std::vector<char32_t> codes;
  };
  std::vector<RawName> raw;
  std::set<char32_t> foreign;
  // Each name row joins the first table whose nameKind equals its kind; a ref with no loaded
  // record in that table is skipped.
  auto names = db.prepare("SELECT kind, ref, name FROM search_names");
  while (names.step()) {
    if (stop.stop_requested()) return nullptr;
    const std::string kind = names.getText(0);
    for (std::size_t t = 0; t < kNavTables.size(); ++t) {
      if (!kNavTables[t].nameKind || kind != kNavTables[t].nameKind) continue;
      const auto found = recordOfId[t].find(names.getInt(1));
      if (found == recordOfId[t].end()) break;
      RawName name{t, found->second, {}};
      // A name that is not strict UTF-8 cannot be folded here, so the flag makes searchText leave
      // keywords of three or more characters to SQL.
      if (!decodeUtf8(names.getText(2), name.codes)) index->namesFolded_ = false;
      for (const char32_t code : name.codes) {
        // Distinct non-ASCII code points across all names are gathered, so the tokenizer is probed
        // once per code point.
        if (code >= 0x80) foreign.insert(code);
      }
      raw.push_back(std::move(name));
      break;
    }
  }
  const auto folding = learnFolding(foreign);
  for (const auto& name : raw) {
    Table& table = index->tables_[name.table];
    std::string folded;
    for (const char32_t code : name.codes) {
      // ASCII bytes are lowercased directly and never probed.
      if (code < 0x80) {
        folded.push_back(lowerAscii(static_cast<char>(code)));
        continue;
      }
      const auto it = folding.find(code);
      // An unmapped code is kept as it is and marks the whole index unfolded, because its trigrams
      // may not match the full-text index.
      if (it == folding.end()) index->namesFolded_ = false;
      appendUtf8(folded, it == folding.end() ? code : it->second);
    }
    const auto entry = static_cast<std::uint32_t>(table.names.size());
    // Trigrams are taken over bytes of the folded UTF-8 text and paired with this name's entry; a
    // name shorter than three bytes adds none and can never match.
    for (std::size_t i = 0; i + 3 <= folded.size(); ++i) table.trigrams.push_back({trigramAt(folded, i), entry});
    table.names.push_back(std::move(folded));
    table.nameRecord.push_back(name.record);
  }
  for (auto& table : index->tables_) {
    // Sorted by trigram then entry, with repeats removed (a name like "aaaa" yields "aaa" twice),
    // so a name appears at most once under each trigram.
    std::sort(table.trigrams.begin(), table.trigrams.end());
    table.trigrams.erase(std::unique(table.trigrams.begin(), table.trigrams.end()), table.trigrams.end());
  }
  return index;
}

// Counts rows across all tables; names are not counted.
std::size_t SearchIndex::recordCount() const {
  std::size_t count = 0;
  for (const auto& table : tables_) count += table.records.size();
  return count;
}

void SearchIndex::matchText(const Table& table, std::string_view keyword, std::string_view folded,
                            std::vector<std::pair<int, std::uint32_t>>& hits) const {
  // Identifiers and alternates are compared with the keyword as typed, names with its folded form;
  // each hit is (rank, record), and a record may be hit more than once.
  const TextRanks& ranks = table.spec->ranks;
  // lower_bound finds the first key not below the keyword; keys sharing that prefix follow it in
  // one run because keys are sorted by text.
  const auto startingWith = [&](const std::vector<Key>& keys, auto&& visit) {
    auto it = std::lower_bound(keys.begin(), keys.end(), keyword,
                               [](const Key& key, std::string_view text) { return std::string_view(key.text) < text; });
    for (; it != keys.end() && std::string_view(it->text).starts_with(keyword); ++it) visit(*it);
  };
  startingWith(table.idents, [&](const Key& key) {
    hits.push_back({key.text.size() == keyword.size() ? ranks.identEqual : ranks.identPrefix, key.record});
  });
  if (table.spec->altColumn) {
    startingWith(table.alts, [&](const Key& key) {
      // An exact alternate always counts, a prefix one only when altPrefix is not negative.
      if (key.text.size() == keyword.size()) hits.push_back({ranks.altEqual, key.record});
      else if (ranks.altPrefix >= 0) hits.push_back({ranks.altPrefix, key.record});
    });
  }
  // A name match needs at least one trigram, so keywords under three bytes stop here, as do tables
  // without names.
  if (!table.spec->nameKind || folded.size() < 3) return;
  // Candidates from the keyword's rarest trigram, then the whole keyword.
  using Posting = std::pair<std::uint32_t, std::uint32_t>;
  std::pair<std::vector<Posting>::const_iterator, std::vector<Posting>::const_iterator> rarest;
  // Keeps the keyword trigram with the fewest postings; if any trigram has none, no name can
  // contain the keyword and the search ends.
  for (std::size_t i = 0; i + 3 <= folded.size(); ++i) {
    const std::uint32_t trigram = trigramAt(folded, i);
    const auto range = std::equal_range(table.trigrams.begin(), table.trigrams.end(), Posting{trigram, 0},
                                        [](const Posting& a, const Posting& b) { return a.first < b.first; });
    // i == 0 seeds rarest, which starts as two default iterators.
    if (i == 0 || range.second - range.first < rarest.second - rarest.first) rarest = range;
    if (range.first == range.second) return;
  }
  // Trigrams only narrow the candidates and the substring test decides: "abcd" shares "abc" and
  // "bcd" with "abcxbcd" but does not occur in it.
  for (auto it = rarest.first; it != rarest.second; ++it) {
    if (table.names[it->second].find(folded) != std::string::npos) hits.push_back({ranks.other, table.nameRecord[it->second]});
  }
}

std::optional<std::string> SearchIndex::searchText(const TextSearch& search) const {
  // Non-ASCII keywords always go to SQL; unfolded names matter only once the keyword is long
  // enough to reach name matching.
  if (!isAscii(search.keyword) || (!namesFolded_ && search.keyword.size() >= 3)) return std::nullopt;
  std::string folded(search.keyword);
  for (auto& c : folded) c = lowerAscii(c);

  std::vector<std::pair<std::string_view, std::string>> members;
  std::vector<std::pair<int, std::uint32_t>> hits;
  std::int64_t total = 0;
  for (const auto& table : tables_) {
    std::string list = "[";
    // With airportsOnly set, the other tables still appear in the reply, each with an empty list.
    if (!search.airportsOnly || std::string_view(table.spec->table) == "airports") {
      hits.clear();
      matchText(table, search.keyword, folded, hits);
      // A record found more than once keeps its best rank.
      std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
      });
      hits.erase(std::unique(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
                 hits.end());
      std::sort(hits.begin(), hits.end());
      // total counts every distinct hit in every searched table, not only those on the page.
      total += static_cast<std::int64_t>(hits.size());
      // Pages start at 1: page 2 with limit 10 shows hits 10 to 19 of each table, and a page past
      // the end gives an empty list.
      const auto first = static_cast<std::uint64_t>(search.page - 1) * static_cast<std::uint64_t>(search.limit);
      for (std::uint64_t i = first; i < hits.size() && i < first + static_cast<std::uint64_t>(search.limit); ++i) {
        if (list.size() > 1) list.push_back(',');
        list.append(table.records[hits[i].second].json);
      }
    }
    list.push_back(']');
    members.emplace_back(table.spec->replyKey, std::move(list));
  }
  members.emplace_back("total", std::to_string(total));
  members.emplace_back("page", std::to_string(search.page));
  members.emplace_back("limit", std::to_string(search.limit));
  return objectText(std::move(members));
}

// Each table is filtered on its own, and each list holds at most limit records, nearest first.
std::string SearchIndex::searchByLocation(const LocationSearch& search) const {
  const SearchBox box = searchBox(search);
  std::vector<std::pair<std::string_view, std::string>> members;
  std::int64_t total = 0;
  struct Found {
    double distance;
    std::int64_t id;
    std::uint32_t record;
  };
  std::vector<Found> found;
  for (const auto& table : tables_) {
    found.clear();
    // Latitude order lets the scan start at the box's southern edge and stop past its northern
    // one.
    auto it = std::lower_bound(table.byLatitude.begin(), table.byLatitude.end(), box.minLat,
                               [&](std::uint32_t record, double lat) { return table.records[record].lat < lat; });
    for (; it != table.byLatitude.end() && table.records[*it].lat <= box.maxLat; ++it) {
      const Record& r = table.records[*it];
      bool inside = false;
      // A record inside any one of the box's longitude ranges counts.
      for (int k = 0; k < box.lonRangeCount && !inside; ++k) {
        const auto [west, east] = box.lonRanges[static_cast<std::size_t>(k)];
        inside = r.lon >= west && r.lon <= east;
      }
      if (!inside) continue;
      // The box only bounds candidates; the distance from geo::distanceNm decides, so points in
      // the box's corners beyond range are dropped.
      const double distance = geo::distanceNm(search.lat, search.lon, r.lat, r.lon);
      if (distance <= search.range) found.push_back({distance, r.id, *it});
    }
    // Equal distances are ordered by id, so the order is fully determined.
    const auto nearer = [](const Found& a, const Found& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    };
    const auto shown = std::min(found.size(), static_cast<std::size_t>(search.limit));
    // Only the shown prefix is ordered; found.size() still counts every match in range for total.
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(shown), found.end(), nearer);
    total += static_cast<std::int64_t>(found.size());
    std::string list = "[";
    for (std::size_t i = 0; i < shown; ++i) {
      const Record& r = table.records[found[i].record];
      if (list.size() > 1) list.push_back(',');
      // A closing brace at distanceAt means the distance was the last member, so the comma goes
      // before the key; otherwise it follows the value, restoring the layout cut out in build.
      const bool last = r.json[r.distanceAt] == '}';
      list.append(r.json, 0, r.distanceAt);
      if (last) list.push_back(',');
      list.append(kDistanceKey);
      list.append(jsonText(json(replyDistance(found[i].distance))));
      if (!last) list.push_back(',');
      list.append(r.json, r.distanceAt);
    }
    list.push_back(']');
    members.emplace_back(table.spec->replyKey, std::move(list));
  }
  members.emplace_back("total", std::to_string(total));
  // Location replies are not paged, so page is always 1.
  members.emplace_back("page", "1");
  members.emplace_back("limit", std::to_string(search.limit));
  members.emplace_back("center", jsonText(json{{"lat", search.lat}, {"lon", search.lon}}));
  members.emplace_back("range", jsonText(json(search.range)));
  return objectText(std::move(members));
}

}  // namespace vireo::service
