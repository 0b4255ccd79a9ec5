/*
 * Finds stations by text, by position or by both over several sources and returns the best matches
 * first. The query and the stations' fields go through the same folding, to lower-case words
 * without Latin accents and parted by single spaces, so that they can be compared byte by byte.
 * searchStations checks the query, folds its text once, filters each entry by kind, distance and
 * text, sorts light records and fetches full entries for the results alone. matchText grades one
 * entry, from an equal id down to words spread over its fields, and expects a query that is
 * already folded.
 */
#include "helixor/core/stations/station_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace tide {

namespace {

// The base letters of the accented Latin letters U+00C0-U+017F, by ranges of code points;
// "" for the two signs of the block (× and ÷), which separate words.
struct LatinRange {
  char32_t first, last;
  const char* base;
};
// The ranges ascend and leave no gap from U+00C0 to U+017F, both ends included, so each code point
// of the block has exactly one row.
constexpr LatinRange kLatin[] = {
    {0xC0, 0xC5, "a"},   {0xC6, 0xC6, "ae"},   {0xC7, 0xC7, "c"},   {0xC8, 0xCB, "e"},
    {0xCC, 0xCF, "i"},   {0xD0, 0xD0, "d"},    {0xD1, 0xD1, "n"},   {0xD2, 0xD6, "o"},
    {0xD7, 0xD7, ""},    {0xD8, 0xD8, "o"},    {0xD9, 0xDC, "u"},   {0xDD, 0xDD, "y"},
    {0xDE, 0xDE, "th"},  {0xDF, 0xDF, "ss"},   {0xE0, 0xE5, "a"},   {0xE6, 0xE6, "ae"},
    {0xE7, 0xE7, "c"},   {0xE8, 0xEB, "e"},    {0xEC, 0xEF, "i"},   {0xF0, 0xF0, "d"},
    {0xF1, 0xF1, "n"},   {0xF2, 0xF6, "o"},    {0xF7, 0xF7, ""},    {0xF8, 0xF8, "o"},
    {0xF9, 0xFC, "u"},   {0xFD, 0xFD, "y"},    {0xFE, 0xFE, "th"},  {0xFF, 0xFF, "y"},
    {0x100, 0x105, "a"}, {0x106, 0x10D, "c"},  {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},
    {0x11C, 0x123, "g"}, {0x124, 0x127, "h"},  {0x128, 0x131, "i"}, {0x132, 0x133, "ij"},
    {0x134, 0x135, "j"}, {0x136, 0x138, "k"},  {0x139, 0x142, "l"}, {0x143, 0x14B, "n"},
    {0x14C, 0x151, "o"}, {0x152, 0x153, "oe"}, {0x154, 0x159, "r"}, {0x15A, 0x161, "s"},
    {0x162, 0x167, "t"}, {0x168, 0x173, "u"},  {0x174, 0x175, "w"}, {0x176, 0x178, "y"},
    {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"},
};

const char* latinBase(char32_t c) {
  for (const LatinRange& r : kLatin)
    if (c >= r.first && c <= r.last) return r.base;
  // Null means outside the table, which foldInto keeps apart from "", a separator.
  return nullptr;
}

// The length of the UTF-8 sequence that starts with byte b and the code point it holds, or
// 0 where the bytes are no well-formed sequence.
std::size_t decode(std::string_view s, std::size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(s[i]);
  // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
  // forms, so all of these give 0. For é, bytes C3 A9, n is 2 and c starts as 3; the loop makes it
  // (3 << 6) | 0x29 = 0xE9.
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (b >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    // c may hold a partial value by now, so a caller may use it only where the result is not 0.
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  return n;
}

// The words are views into `folded`, which has to outlive them. One space at the end adds no word;
// a space at the start or two in a row give an empty word, which no query word can begin.
std::vector<std::string_view> wordsOf(std::string_view folded) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < folded.size()) {
    const auto end = std::min(folded.find(' ', start), folded.size());
    words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Every word of the query begins a word of `words`, the query's words in order.
bool wordsInOrder(const std::vector<std::string_view>& query,
                  const std::vector<std::string_view>& words) {
  // Taking the earliest word that fits is enough, as it leaves the most words for the rest of the
  // query. "san fr" fits "san francisco bay" with its words 0 and 1; "fr san" passes word 1 and
  // then runs out.
  std::size_t at = 0;
  for (std::string_view q : query) {
    while (at < words.size() && !startsWith(words[at], q)) ++at;
    if (at == words.size()) return false;
    ++at;
  }
  return true;
}

// Every word of the query begins a word of `words`, in any order.
bool wordsAnywhere(const std::vector<std::string_view>& query,
                   const std::vector<std::string_view>& words) {
  // Unlike in wordsInOrder, one word may serve several words of the query.
  return std::all_of(query.begin(), query.end(), [&](std::string_view q) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return startsWith(w, q); });
  });
}

void checkPosition(const StationQuery& q) {
  if (q.latitude.has_value() != q.longitude.has_value())
    throw std::invalid_argument("a position needs both a latitude and a longitude");
  // The ranges are tested as "not inside" because NaN fails every comparison, and is so refused
  // too.
  if (q.latitude && !(*q.latitude >= -90 && *q.latitude <= 90))
    throw std::invalid_argument("latitude " + std::to_string(*q.latitude) +
                                " is outside -90 to 90 degrees");
  // Longitudes counted from -180 to 180 and from 0 to 360 both pass; greatCircleKm gives the same
  // distance for either, up to rounding.
  if (q.longitude && !(*q.longitude >= -180 && *q.longitude <= 360))
    throw std::invalid_argument("longitude " + std::to_string(*q.longitude) +
                                " is outside -180 to 360 degrees");
  if (q.withinKm && !(std::isfinite(*q.withinKm) && *q.withinKm >= 0))
    throw std::invalid_argument("a distance of " + std::to_string(*q.withinKm) +
                                " km is no distance");
}

}  // namespace

namespace {

// foldedText into `out` (cleared first): a buffer used again allocates nothing.
void foldInto(std::string& out, std::string_view text) {
  out.clear();
  // It is written only when more letters follow, so a run of separators shrinks to one space and
  // none stands at either end: "(Saint-Malo) " gives "saint malo".
  bool space = false;  // a separator is pending
  auto put = [&](std::string_view letters) {
    if (space && !out.empty()) out += ' ';
    space = false;
    out += letters;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // ASCII, the most of every name: a letter or digit in lower case, else a separator.
      const bool digit = b >= '0' && b <= '9', upper = b >= 'A' && b <= 'Z';
      if (digit || upper || (b >= 'a' && b <= 'z')) {
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(static_cast<char>(upper ? b + ('a' - 'A') : b));
      } else {
        space = true;
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t n = decode(text, i, c);
    if (n == 0) {
      // A byte that starts no sequence is kept as it is and passed alone, so the loop moves on and
      // reads what follows afresh.
      put(text.substr(i, 1));
      ++i;
      continue;
    }
    if (const char* base = latinBase(c)) {
      if (*base)
        put(base);
      else
        space = true;
    } else if (c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0xA1 && c <= 0xBF)) {
      space = true;  // no-break space, general punctuation, Latin-1 signs
    } else {
      // Letters beyond the table keep their bytes and their case.
      put(text.substr(i, n));
    }
    i += n;
  }
}

}  // namespace

std::string foldedText(std::string_view text) {
  std::string out;
  // Folding never lengthens a text: a two-letter base replaces a two-byte letter, and a space
  // stands for at least one separator byte. One allocation is therefore enough.
  out.reserve(text.size());
  foldInto(out, text);
  return out;
}

double greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double rad = std::numbers::pi / 180;
  const double dPhi = (latitude2 - latitude1) * rad, dLambda = (longitude2 - longitude1) * rad;
  const double s = std::sin(dPhi / 2), t = std::sin(dLambda / 2);
  // The haversine formula. It repeats every 360 degrees of longitude: 179 and -179 differ by 358,
  // yet t * t is that of 2 degrees.
  const double h = s * s + std::cos(latitude1 * rad) * std::cos(latitude2 * rad) * t * t;
  // Rounding can lift h just above 1 for opposite points, where asin would give NaN.
  return 2 * kEarthMeanRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

const char* textMatchName(TextMatch match) {
  switch (match) {
    case TextMatch::id:
      return "id";
    case TextMatch::name:
      return "name";
    case TextMatch::namePrefix:
      return "name prefix";
    case TextMatch::nameWords:
      return "name words";
    case TextMatch::nameContains:
      return "name contains";
    case TextMatch::anyField:
      return "any field";
  }
  return "?";
}

std::optional<TextMatch> matchText(const StationEntry& entry, const std::string& q) {
  if (q.empty()) return std::nullopt;
  // Buffers of the thread's own: a search folds every station's fields without allocating.
  thread_local std::string id, name, rest, part;
  thread_local std::vector<std::string> aliases;
  // The tests run from the strongest match to the weakest and the first that holds is returned, so
  // their order is part of the result.
  foldInto(id, entry.id);
  if (id == q) return TextMatch::id;
  foldInto(name, entry.name);
  if (name == q) return TextMatch::name;
  // The buffer only grows, so entries past entry.aliases.size() may be left from another station;
  // the loops stop at the entry's count, not the buffer's.
  if (aliases.size() < entry.aliases.size()) aliases.resize(entry.aliases.size());
  for (std::size_t a = 0; a < entry.aliases.size(); ++a) {
    foldInto(aliases[a], entry.aliases[a]);
    if (aliases[a] == q) return TextMatch::name;
  }
  if (startsWith(name, q)) return TextMatch::namePrefix;
  rest.clear();
  for (const std::string* field : {&entry.locality, &entry.region, &entry.country}) {
    foldInto(part, *field);
    rest += part;
    rest += ' ';
  }
  // No field holds the query's first word: no match (the common case, found cheaply).
  const std::string_view firstWord = std::string_view(q).substr(0, q.find(' '));
  // Each weaker match needs the first query word inside one of these texts, or the whole query at
  // the start of the id, so this test drops nothing that could still match.
  bool anywhere = name.find(firstWord) != std::string::npos ||
                  rest.find(firstWord) != std::string::npos || startsWith(id, q);
  for (std::size_t a = 0; a < entry.aliases.size() && !anywhere; ++a)
    anywhere = aliases[a].find(firstWord) != std::string::npos;
  if (!anywhere) return std::nullopt;
  const auto queryWords = wordsOf(q);
  const auto nameWords = wordsOf(name);
  if (wordsInOrder(queryWords, nameWords)) return TextMatch::nameWords;
  // Finds what starts inside a word: "cisco" begins no word of "san francisco" but is part of it.
  if (name.find(q) != std::string::npos) return TextMatch::nameContains;
  if (startsWith(id, q)) return TextMatch::anyField;
  // All fields are pooled, so the query may draw on several: "brest france" matches a station
  // named Brest whose country is France.
  std::vector<std::string_view> words = nameWords;
  for (std::string_view w : wordsOf(rest)) words.push_back(w);
  for (std::size_t a = 0; a < entry.aliases.size(); ++a)
    for (std::string_view w : wordsOf(aliases[a])) words.push_back(w);
  if (wordsAnywhere(queryWords, words)) return TextMatch::anyField;
  return std::nullopt;
}

std::vector<StationMatch> searchStations(const std::vector<const StationSource*>& sources,
                                         const StationQuery& query) {
  checkPosition(query);
  const std::string q = foldedText(query.text);
  const bool near = query.latitude.has_value();
  // Text that folds to nothing is an error only without a position; with one, the search goes by
  // distance alone. An empty text without a position lists all that pass the other filters.
  if (!query.text.empty() && q.empty() && !near)
    throw std::invalid_argument("\"" + query.text + "\" holds no letter or digit to search for");
  // What the order needs; the entries are copied for the results alone.
  struct Found {
    std::size_t source, index;
    std::optional<TextMatch> match;
    std::optional<double> distanceKm;
    std::string name, id;
  };
  std::vector<Found> found;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    // A null source is skipped but keeps its number, so the results' source still indexes the
    // caller's list.
    if (!sources[s]) continue;
    sources[s]->forEachEntry([&](std::size_t i, const StationEntry& e) {
      if (query.kind && e.kind != *query.kind) return;
      if (query.subordinate && e.subordinate != *query.subordinate) return;
      std::optional<double> distance;
      if (near) {
        // A station without coordinates has no distance to sort by.
        if (!e.latitude || !e.longitude) return;
        distance = greatCircleKm(*query.latitude, *query.longitude, *e.latitude, *e.longitude);
        if (query.withinKm && *distance > *query.withinKm) return;
      }
      std::optional<TextMatch> match;
      if (!q.empty()) {
        match = matchText(e, q);
        if (!match) return;
      }
      found.push_back({s, i, match, distance, foldedText(e.name), e.id});
    });
  }
  auto key = [&](const Found& f) {
    // Distance leads when a position is given, then the match by its enumerator's number, the
    // smaller first; renumbering TextMatch would reorder the results. Source, folded name, id and
    // index settle ties.
    return std::tuple(near ? *f.distanceKm : 0.0, f.match ? static_cast<int>(*f.match) : 0,
                      f.source, std::string_view(f.name), std::string_view(f.id), f.index);
  };
  const auto less = [&](const Found& x, const Found& y) { return key(x) < key(y); };
  const std::size_t n =
      query.limit ? std::min<std::size_t>(query.limit, found.size()) : found.size();
  // Only the first n are put in order. The sort is not stable, so equal distances and matches rely
  // on the later parts of the key.
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
                    less);
  std::vector<StationMatch> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Found& f = found[k];
    out.push_back({f.source, f.index, sources[f.source]->entry(f.index), f.match, f.distanceKm});
  }
  return out;
}

}  // namespace tide
