// Finding stations among a source's entries: by text (name, locality, region, country, id,
// aliases; letter case and accents aside, the best matches first) and by position (the
// great-circle distance, the nearest first), kind and type as filters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/stations/station_source.h"

namespace tide {

// Given UTF-8 text, returns it folded for comparison: letters in lower case, the accented
// Latin letters of U+00C0-U+017F as their base letters (é -> e, ø -> o, å -> a, æ -> ae,
// ß -> ss, ł -> l), every run of characters that are neither letters nor digits as one
// space, no space at either end. Other characters (Greek, CJK, ...) are kept as they are.
// Malformed UTF-8 bytes are kept as they are.
std::string foldedText(std::string_view text);

// The mean radius of the Earth, km: IUGG's R1 = (2a + b) / 3 of GRS 80 (Moritz, Geodetic
// Reference System 1980, Bulletin Géodésique 54, 1980).
inline constexpr double kEarthMeanRadiusKm = 6371.0088;

// Given two positions in degrees (latitude north, longitude east), returns the distance
// between them along a great circle of the sphere of the Earth's mean radius, in km. The
// haversine form d = 2 R asin(sqrt(sin^2(dphi/2) + cos phi1 cos phi2 sin^2(dlambda/2)))
// (Sinnott, "Virtues of the Haversine", Sky and Telescope 68(2), 1984, p. 159), exact on
// the sphere and well conditioned for small distances; the sphere differs from the
// ellipsoid by up to 0.5 %.
double greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2);

// How well an entry matches a text, best first. A query is folded (foldedText) and split
// into words; so are the entry's fields.
enum class TextMatch {
  id,            // the id, letter case aside
  name,          // the whole name, or a whole alias
  namePrefix,    // the name begins with the query
  nameWords,     // every word of the query begins a word of the name, in order
  nameContains,  // the name holds the query
  anyField,      // the id begins with the query, or every word of the query begins a word
                 // of a field (name, locality, region, country, aliases)
};
// "id", "name", "name prefix", "name words", "name contains", "any field".
const char* textMatchName(TextMatch match);

// How an entry matches `query` (a folded query: foldedText), or none.
std::optional<TextMatch> matchText(const StationEntry& entry, const std::string& foldedQuery);

// What to look for. Every part is optional: an empty text matches every station; without a
// position there is no distance and no limit of distance.
struct StationQuery {
  std::string text;
  std::optional<double> latitude, longitude;  // degrees: --near
  std::optional<double> withinKm;             // with a position: no station farther
  std::optional<StationKind> kind;
  std::optional<bool> subordinate;  // true: subordinate stations only; false: reference
  std::size_t limit = 20;           // at most this many results; 0 for all
};

// A station found: its source (by index among those searched), its index there, its entry,
// how it matched the text (none for an empty text) and its distance from the query's
// position, km (none without a position, or for a station without one).
struct StationMatch {
  std::size_t source = 0;
  std::size_t index = 0;
  StationEntry entry;
  std::optional<TextMatch> match;
  std::optional<double> distanceKm;
};

// Given sources in their order and a query, returns the stations that match, in this
// order: with a position, the nearest first (stations without a position left out); else
// the best text match first (TextMatch's order). Ties go by the source's order, then the
// folded name, then the id. A position is refused (std::invalid_argument) outside
// latitude -90 to 90 and longitude -180 to 360, and withinKm when negative or not finite.
std::vector<StationMatch> searchStations(const std::vector<const StationSource*>& sources,
                                         const StationQuery& query);

}  // namespace tide
