// Station search in the core: text folded for comparison, the great-circle distance, and
// the order of the matches of a text or a position among sources of stations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_search.h"
#include "helixor/core/stations/station_source.h"

namespace {

const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

// A source of entries alone, as an index would give them.
class Entries final : public tide::StationSource {
 public:
  Entries(std::string name, std::vector<tide::StationEntry> entries)
      : name_(std::move(name)), entries_(std::move(entries)) {}
  const std::string& description() const override { return name_; }
  std::size_t size() const override { return entries_.size(); }
  const tide::Station& at(std::size_t) const override {
    throw std::logic_error("a search read a station's constants");
  }
  tide::StationEntry entry(std::size_t i) const override { return entries_.at(i); }

 private:
  std::string name_;
  std::vector<tide::StationEntry> entries_;
};

tide::StationEntry entry(std::string id, std::string name, double lat, double lon,
                         std::string locality = "", std::string country = "") {
  tide::StationEntry e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.latitude = lat;
  e.longitude = lon;
  e.locality = std::move(locality);
  e.country = std::move(country);
  return e;
}

std::vector<std::string> idsOf(const std::vector<tide::StationMatch>& matches) {
  std::vector<std::string> ids;
  for (const auto& m : matches) ids.push_back(m.entry.id);
  return ids;
}

TEST(FoldedText, LetterCaseAccentsAndPunctuationAside) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Brest", "brest"},
      {"  Port--Sulphur, LA ", "port sulphur la"},
      {"\xC3\x8E"
       "le-d'Ol\xC3\xA9ron",
       "ile d oleron"},               // Île-d'Oléron
      {"\xC3\x85lesund", "alesund"},  // Ålesund
      {"BOD\xC3\x98", "bodo"},        // BODØ
      {"Stra\xC3\x9F"
       "e",
       "strasse"},  // Straße
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "lodz"},  // Łódź
      {"\xC3\x86r\xC3\xB8sk\xC3\xB8"
       "bing",
       "aeroskobing"},  // Ærøskøbing
      {"noaa/9414290", "noaa 9414290"},
      {"\xCE\xA0\xCE\xB5\xCE\xB9\xCF\x81", "\xCE\xA0\xCE\xB5\xCE\xB9\xCF\x81"},  // Greek kept
      {"", ""},
      {"--", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tide::foldedText(c.text), c.folded) << c.text;
}

TEST(GreatCircle, DistancesOnTheSphereOfTheEarthsMeanRadius) {
  const double r = tide::kEarthMeanRadiusKm, deg = std::numbers::pi / 180;
  // Along a meridian and the equator the distance is the arc: R times the angle.
  EXPECT_NEAR(tide::greatCircleKm(10, 20, 30, 20), r * 20 * deg, 1e-9);
  EXPECT_NEAR(tide::greatCircleKm(0, -10, 0, 80), r * 90 * deg, 1e-9);
  EXPECT_NEAR(tide::greatCircleKm(0, 0, 0, 180), r * std::numbers::pi, 1e-9);
  EXPECT_NEAR(tide::greatCircleKm(90, 0, -90, 45), r * std::numbers::pi, 1e-9);
  // Across the date line, as near as its two sides are.
  EXPECT_NEAR(tide::greatCircleKm(0, 179.5, 0, -179.5), r * 1 * deg, 1e-9);
  EXPECT_DOUBLE_EQ(tide::greatCircleKm(48.383, -4.5, 48.383, -4.5), 0);
  // Brest to New York (40.7128 N, 74.0060 W) by the spherical law of cosines, computed
  // here on its own: about 5,380 km.
  const double p1 = 48.383 * deg, l1 = -4.5 * deg, p2 = 40.7128 * deg, l2 = -74.006 * deg;
  const double cosines =
      r * std::acos(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(l2 - l1));
  EXPECT_NEAR(tide::greatCircleKm(48.383, -4.5, 40.7128, -74.006), cosines, 1e-6);
  EXPECT_NEAR(cosines, 5380, 10);
}

TEST(SearchStations, ByTextBestMatchesFirstTiesInAStatedOrder) {
  const Entries first("first", {
                                   entry("a/port", "Port of Brest", 48.38, -4.49),
                                   entry("a/brest", "Brest", 48.383, -4.5, "Brest", "France"),
                                   entry("a/harbour", "Brest Harbour", 48.0, -4.0),
                                   entry("a/conquet", "Le Conquet", 48.36, -4.77, "Brest"),
                                   entry("a/embrest", "Lembrestville", 10, 10),
                                   entry("a/ile", "\xC3\x8Ele d'Aix", 46.0, -1.17),
                                   entry("a/sandy2", "Sandy Point", 30, -90),
                                   entry("a/sandy1", "Sandy Point", 31, -91),
                               });
  tide::StationEntry aliased = entry("b/x1", "Saint-Malo", 48.64, -2.03);
  aliased.aliases = {"St Malo"};
  const Entries second("second", {entry("b/sandy", "sandy point", 29, -89), aliased,
                                  entry("b/brest", "BREST", 52.1, 23.7, "", "Belarus")});
  const std::vector<const tide::StationSource*> sources{&first, &second};
  const struct {
    const char* text;
    std::vector<std::string> ids;
  } cases[] = {
      // The whole name (in source order), a name's beginning, a word of it, inside it, and
      // a station whose locality alone holds it.
      {"brest", {"a/brest", "b/brest", "a/harbour", "a/port", "a/embrest", "a/conquet"}},
      {"BREST harb", {"a/harbour"}},
      // Accents and letter case aside, either way.
      {"ile d aix", {"a/ile"}},
      {"\xC3\x8Ele", {"a/ile"}},
      // An id matches first, before names holding it.
      {"a/brest", {"a/brest"}},
      // Ties of the same name: the source's order, then the id.
      {"Sandy Point", {"a/sandy1", "a/sandy2", "b/sandy"}},
      // An alias is a whole name.
      {"st malo", {"b/x1"}},
      // Words of several fields: the name and the country.
      {"brest belarus", {"b/brest"}},
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    tide::StationQuery q;
    q.text = c.text;
    EXPECT_EQ(idsOf(tide::searchStations(sources, q)), c.ids) << c.text;
  }
  tide::StationQuery q;
  q.text = "brest";
  const auto found = tide::searchStations(sources, q);
  ASSERT_GE(found.size(), 3u);
  EXPECT_EQ(found[0].match, tide::TextMatch::name);
  EXPECT_EQ(found[1].source, 1u);
  EXPECT_EQ(found[2].match, tide::TextMatch::namePrefix);
  EXPECT_FALSE(found[0].distanceKm);
  q.limit = 2;
  EXPECT_EQ(idsOf(tide::searchStations(sources, q)),
            (std::vector<std::string>{"a/brest", "b/brest"}));
  q.text = "--";
  EXPECT_THROW(tide::searchStations(sources, q), std::invalid_argument);
}

TEST(SearchStations, NearAPositionNearestFirstWithinALimitAndFilters) {
  tide::StationEntry sub = entry("s/1", "Sub", 0, 1.5);
  sub.subordinate = true;
  sub.reference = "r/1";
  tide::StationEntry current = entry("c/1", "Current", 0, 0.5);
  current.kind = tide::StationKind::current;
  tide::StationEntry nowhere;
  nowhere.id = "n/1";
  nowhere.name = "No position";
  const Entries source("s", {entry("r/3", "Three", 0, 3), entry("r/1", "One", 0, 1), sub, current,
                             nowhere, entry("r/2", "Two", 0, -2), entry("r/2b", "Tie", 0, 2)});
  const std::vector<const tide::StationSource*> sources{&source};
  const double km = tide::kEarthMeanRadiusKm * std::numbers::pi / 180;  // a degree of arc
  tide::StationQuery q;
  q.latitude = 0;
  q.longitude = 0;
  q.limit = 0;
  auto found = tide::searchStations(sources, q);
  // Equal distances (r/2 at 2 degrees west, r/2b at 2 east) go by name: Tie before Two.
  EXPECT_EQ(idsOf(found), (std::vector<std::string>{"c/1", "r/1", "s/1", "r/2b", "r/2", "r/3"}));
  ASSERT_EQ(found.size(), 6u);
  EXPECT_NEAR(*found[1].distanceKm, km, 1e-9);
  EXPECT_NEAR(*found[5].distanceKm, 3 * km, 1e-9);
  q.withinKm = 2 * km + 1e-6;
  EXPECT_EQ(idsOf(tide::searchStations(sources, q)),
            (std::vector<std::string>{"c/1", "r/1", "s/1", "r/2b", "r/2"}));
  q.limit = 2;
  EXPECT_EQ(idsOf(tide::searchStations(sources, q)), (std::vector<std::string>{"c/1", "r/1"}));
  q.limit = 0;
  q.kind = tide::StationKind::tide;
  q.subordinate = true;
  EXPECT_EQ(idsOf(tide::searchStations(sources, q)), (std::vector<std::string>{"s/1"}));
  q.subordinate = false;
  q.text = "t";  // with a text, the nearest of those it matches
  EXPECT_EQ(idsOf(tide::searchStations(sources, q)), (std::vector<std::string>{"r/2b", "r/2"}));
  // A position off the Earth is refused, as is a distance that is none.
  for (const auto& [lat, lon, within] :
       {std::tuple{91.0, 0.0, 1.0}, std::tuple{0.0, 400.0, 1.0}, std::tuple{0.0, 0.0, -1.0}}) {
    tide::StationQuery bad;
    bad.latitude = lat;
    bad.longitude = lon;
    bad.withinKm = within;
    EXPECT_THROW(tide::searchStations(sources, bad), std::invalid_argument) << lat << " " << lon;
  }
}

TEST(SearchStations, AStationSourceGivesEntriesOfItsStations) {
  const auto catalogue = tide::readStationSource(
      R"([{"id": "x/1", "name": "Harbour", "latitude": 50, "longitude": -3,
           "constituents": [{"name": "M2", "amplitude": 1, "phase": 10}]}])",
      "c.json", model());
  tide::StationQuery q;
  q.text = "harbour";
  const auto found = tide::searchStations({catalogue.get()}, q);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].entry.id, "x/1");
  EXPECT_EQ(found[0].entry.longitude, -3);
}

}  // namespace
