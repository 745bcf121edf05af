// The in-memory search index against the SQL search it stands in for: the
// same reply text for the same question, on the imported test data plus a few
// records whose names need folding or hold pattern characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "api.hpp"
#include "auth.hpp"
#include "search.hpp"
#include "search_index.hpp"
#include "service_fixture.hpp"

namespace vireo::service {
namespace {

using nlohmann::json;

class SearchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initCrypto();
    std::string pattern = (std::filesystem::temp_directory_path() / "vireo-search-index-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    settings.dataDir = dir;
    std::filesystem::copy_file(testing::importedTemplateDatabase(), settings.databaseFile());
    db = std::make_unique<Database>(settings.databaseFile());
    // Names that fold outside ASCII, a Kelvin sign that folds into it, a quote, a
    // name running into its town, and identifiers with pattern characters.
    db->exec(R"SQL(
      INSERT INTO airports (id, airport_identifier, airport_name, iata_ata_designator, airport_ref_latitude,
                            airport_ref_longitude, municipality)
      VALUES (900001, 'XTFM', 'İstanbul Havalimanı', 'IST', 41.26, 28.74, 'İstanbul'),
             (900002, 'XSGR', 'São Paulo–Guarulhos', 'GRU', -23.43, -46.47, 'SÃO PAULO'),
             (900003, 'XX*1', 'The "Quoted" Field', '*Q', 10.0, 179.99, 'Kelvin Town'),
             (900004, 'XX?2', 'Glob [Class] Strip', '', 10.0, -179.99, 'Nowhere'),
             (900005, 'XZZ1', 'Twin Point One', '', 89.95, 10.0, ''),
             (900006, 'XZZ2', 'Twin Point Two', '', 89.95, 10.0, '');
      INSERT INTO airports_geo SELECT id, airport_ref_latitude, airport_ref_latitude, airport_ref_longitude,
                                      airport_ref_longitude FROM airports WHERE id > 900000;
      INSERT INTO search_names (kind, ref, name)
        SELECT 'airport', id, airport_name || ' ' || municipality FROM airports WHERE id > 900000;
    )SQL");
    index = SearchIndex::build(*db);
  }

  void TearDown() override {
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Keywords taken from the data: identifier prefixes and name fragments.
  std::set<std::string> sampledKeywords() {
    std::set<std::string> keywords;
    int n = 0;
    for (const auto& table : kNavTables) {
      auto rows = db->prepare(std::string("SELECT ") + table.identColumn + " FROM " + table.table);
      while (rows.step()) {
        if (++n % 61 != 0) continue;
        const std::string ident = rows.getText(0);
        for (std::size_t length = 1; length <= ident.size(); ++length) keywords.insert(ident.substr(0, length));
      }
    }
    auto names = db->prepare("SELECT name FROM search_names");
    while (names.step()) {
      if (++n % 41 != 0) continue;
      const std::string name = names.getText(0);
      const std::size_t from = name.size() / 3;
      std::string fragment = name.substr(from, 3 + static_cast<std::size_t>(n % 5));
      for (auto& c : fragment) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Keywords outside ASCII take the SQL search (see below).
      if (std::all_of(fragment.begin(), fragment.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        keywords.insert(fragment);
    }
    return keywords;
  }

  std::filesystem::path dir;
  Settings settings;
  std::unique_ptr<Database> db;
  std::shared_ptr<const SearchIndex> index;
};

TEST_F(SearchIndexTest, TextSearchAnswersAsTheSqlSearchDoes) {
  std::set<std::string> keywords = sampledKeywords();
  ASSERT_GT(keywords.size(), 100u);
  for (const char* keyword : {"Z", "ZB", "ZBAA", "PEK", "HONGQIAO", "SHANGHAI PUDONG", "ISTANBUL", "STANBUL",
                              "HAVALIMANI", "PAULO", "O P", "KELVIN", "\"QUOTED\"", "D\" F", "%", "*", "XX*", "XX?",
                              "?", "[CLASS]", "[", "*Q", "IST", "GRU", "Y591", "DOVIV", "AIRPORT", "INTERNATIONAL",
                              "A-", "XZZ", "QQQQQQ"})
    keywords.insert(keyword);
  struct Paging {
    bool airportsOnly;
    std::int64_t page, limit;
  };
  const Paging pagings[] = {{false, 1, 30}, {true, 3, 1}, {false, 40, 100}};
  for (const auto& keyword : keywords) {
    for (const auto& paging : pagings) {
      const TextSearch search{keyword, paging.airportsOnly, paging.page, paging.limit};
      const auto fromIndex = index->searchText(search);
      ASSERT_TRUE(fromIndex) << keyword;
      ASSERT_EQ(*fromIndex, jsonText(searchTextSql(*db, search)))
          << "keyword '" << keyword << "' page " << paging.page << " limit " << paging.limit;
    }
  }
  // An ASCII keyword finds a name written with a sign that folds to ASCII.
  const auto folded = index->searchText({"KELVIN TOWN", false, 1, 20});
  EXPECT_NE(folded->find("XX*1"), std::string::npos);
}

TEST_F(SearchIndexTest, KeywordsOutsideAsciiAreLeftToTheSqlSearch) {
  EXPECT_FALSE(index->searchText({"SÃO", false, 1, 20}));
  // Through the API such a keyword still finds its airport by name.
  Api api(settings, Secrets{});
  const auto reply = api.searchText({{"keyword", "são paulo–guarulhos"}, {"type", "airport"}});
  ASSERT_EQ(reply.status, 200);
  ASSERT_EQ(reply.body["data"]["airports"].size(), 1u);
  EXPECT_EQ(reply.body["data"]["airports"][0]["airport_identifier"], "XSGR");
}

TEST_F(SearchIndexTest, LocationSearchAnswersAsTheSqlSearchDoes) {
  struct Centre {
    double lat, lon;
  };
  // Busy areas, both sides of the antimeridian, near a pole, and open sea.
  const Centre centres[] = {{40.08, 116.58}, {31.2, 121.4}, {39.9, 116.4}, {10.0, 179.95}, {10.0, -179.95},
                            {89.9, 0.0},     {-89.5, 45.0}, {0.0, -30.0}, {41.26, 28.74}, {-23.43, -46.47}};
  const double ranges[] = {0.1, 5, 40, 250, 500};
  const std::int64_t limits[] = {1, 50, 200};
  for (const auto& centre : centres) {
    for (const double range : ranges) {
      for (const auto limit : limits) {
        const LocationSearch search{centre.lat, centre.lon, range, limit};
        ASSERT_EQ(index->searchByLocation(search), jsonText(searchByLocationSql(*db, search)))
            << centre.lat << "," << centre.lon << " range " << range << " limit " << limit;
      }
    }
  }
  // Points at the same distance come in id order.
  const auto twins = index->searchByLocation({89.95, 10.0, 1, 2});
  EXPECT_LT(twins.find("XZZ1"), twins.find("XZZ2"));
}

TEST_F(SearchIndexTest, AnImportReplacesTheIndexTheApiSearches) {
  Api api(settings, Secrets{});
  const auto indexWith = [&](std::int64_t total) {
    // The index is built, and its data checked once a second, off the request path.
    for (int attempt = 0; attempt < 300; ++attempt) {
      const auto current = api.searchIndex();
      if (current && json::parse(*current->searchText({"VQQQ", false, 1, 20}))["total"] == total) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  ASSERT_TRUE(indexWith(0));

  // What an import does, as far as search can tell: new rows and a new stamp.
  db->exec(
      "INSERT INTO airports (id, airport_identifier, airport_name, airport_ref_latitude, airport_ref_longitude)"
      " VALUES (900100, 'VQQQ', 'Fresh Field', 1, 1);"
      "INSERT OR REPLACE INTO meta (key, value) VALUES ('navdata_imported_at', 'later')");
  ASSERT_TRUE(indexWith(1));
  const json data = api.searchText({{"keyword", "vqqq"}}).body["data"];
  ASSERT_EQ(data["total"], 1);
  EXPECT_EQ(data["airports"][0]["airport_name"], "Fresh Field");
}

}  // namespace
}  // namespace vireo::service
