/*
 * Reads the name of a compound constituent as a signed sum of main constituents whose species add
 * up to the number at its end. readCompoundName splits the normalised name into letters and
 * brackets with their multipliers, then lets readingsWith try the signs, fewest changes first,
 * until some reading gives that species. A name that cannot be read, or has two different readings
 * at the same number of changes, comes back with the reason in refusal and not as an exception.
 * compoundRecord then turns the component names of a formed formula into indexes of a model's
 * mains, and does throw if one is absent.
 */
#include "helixor/core/constituents/compound_names.h"

#include <stdexcept>

#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/constituent_table.h"

namespace tide {

namespace {

// A main constituent as the letters use it. The species equals the first multiplier, so a reading
// with the right species also has that number as its own first multiplier. The name must be the
// unpadded name of the main, since compoundRecord searches for it.
struct Component {
  std::string_view name;
  int species;
  DoodsonMultipliers k;
};

// The main constituents that the letters of compound names stand for.
constexpr Component kM2{"M2", 2, {2, 0, 0, 0, 0, 0}};
constexpr Component kS2{"S2", 2, {2, 2, -2, 0, 0, 0}};
constexpr Component kS1{"S1", 1, {1, 1, -1, 0, 0, 0}};
constexpr Component kN2{"N2", 2, {2, -1, 0, 1, 0, 0}};
constexpr Component kK1{"K1", 1, {1, 1, 0, 0, 0, 0}};
constexpr Component kK2{"K2", 2, {2, 2, 0, 0, 0, 0}};
constexpr Component kO1{"O1", 1, {1, -1, 0, 0, 0, 0}};
constexpr Component kP1{"P1", 1, {1, 1, -2, 0, 0, 0}};
constexpr Component kQ1{"Q1", 1, {1, -2, 0, 1, 0, 0}};
constexpr Component kL2{"L2", 2, {2, 1, 0, -1, 0, 0}};
constexpr Component kJ1{"J1", 1, {1, 2, 0, -1, 0, 0}};
constexpr Component kT2{"T2", 2, {2, 2, -3, 0, 0, 1}};
constexpr Component kR2{"R2", 2, {2, 2, -1, 0, 0, -1}};
constexpr Component kNU2{"NU2", 2, {2, -1, 2, -1, 0, 0}};
constexpr Component kMU2{"MU2", 2, {2, -2, 2, 0, 0, 0}};
constexpr Component kLDA2{"LDA2", 2, {2, 1, -2, 1, 0, 0}};

// A letter of a name and the components it may stand for, the first preferred.
struct Letter {
  std::string_view text;
  // Taken unless a bit of the choice in readingsWith picks the second.
  const Component* first;
  const Component* second;  // or nullptr
};

// Longest spellings first, so that NU is not read as N and an unknown U.
constexpr Letter kLetters[] = {
    {"LAMBDA", &kLDA2, nullptr}, {"NU", &kNU2, nullptr}, {"MU", &kMU2, nullptr},
    {"M", &kM2, nullptr},        {"S", &kS2, &kS1},      {"N", &kN2, nullptr},
    {"K", &kK2, &kK1},           {"O", &kO1, nullptr},   {"P", &kP1, nullptr},
    {"Q", &kQ1, nullptr},        {"L", &kL2, nullptr},   {"J", &kJ1, nullptr},
    {"T", &kT2, nullptr},        {"R", &kR2, nullptr},
};

// A letter and the multiplier written directly before it inside a bracket. Outside a bracket the
// multiplier goes to the item and this count stays 1. The pointer leads into the static table
// kLetters, so copies of a member stay valid.
struct Member {
  const Letter* letter = nullptr;
  int count = 1;
};

// A letter with its multiplier, or a bracket of letters with the bracket's multiplier.
struct Item {
  int count = 1;
  // Tells a written multiplier from the default 1. A lone letter without one is read as an
  // overtide; with one it goes through the search of signs.
  bool explicitCount = false;
  bool bracket = false;
  std::vector<Member> members;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads digits at pos into value; false when there are none (or too many to be a count).
bool readCount(const std::string& s, size_t& pos, int& value) {
  const size_t from = pos;
  value = 0;
  while (pos < s.size() && isDigit(s[pos]) && pos - from < 3) value = value * 10 + (s[pos++] - '0');
  // At most three digits are taken. A digit still waiting makes the number too long, so 1000 is
  // refused and value stays within 999.
  return pos > from && (pos >= s.size() || !isDigit(s[pos]));
}

// The first entry that matches at pos wins, which is why the order of the table matters. pos moves
// on only when a letter is found.
const Letter* readLetter(const std::string& s, size_t& pos) {
  for (const Letter& l : kLetters) {
    if (s.compare(pos, l.text.size(), l.text) == 0) {
      pos += l.text.size();
      return &l;
    }
  }
  return nullptr;
}

// pos must lie inside the name. The position shown counts from 1 in the normalised spelling, which
// may differ from what the caller typed.
std::string unknownLetter(const std::string& s, size_t pos) {
  const char c = s[pos];
  if (c == 'A' || c == 'B')
    return std::string(
        "A and B name no constituent (in MA2, MB2, NA2 they mark the annual "
        "sidelines of M2 and N2)");
  return std::string("'") + c + "' at position " + std::to_string(pos + 1) +
         " stands for no constituent";
}

// One reading: a sign per item and per bracket member, a component per member.
struct Reading {
  // A component that has cancelled stays in the list with coefficient 0, so code that goes through
  // the terms has to pass over it.
  std::vector<CompoundTerm> terms;
  DoodsonMultipliers k{};
};

// Repeated components are merged: 2 M2 followed by -1 M2 leaves one term with coefficient 1. The
// multipliers in k are summed alongside and hold the net result.
void addTerm(Reading& r, const Component& c, int coefficient) {
  for (size_t j = 0; j < 6; ++j) r.k[j] += coefficient * c.k[j];
  for (CompoundTerm& t : r.terms) {
    if (t.component == c.name) {
      t.coefficient += coefficient;
      return;
    }
  }
  r.terms.push_back({coefficient, std::string(c.name)});
}

// The same combination, whatever the order of its terms.
bool sameReading(const Reading& a, const Reading& b) {
  // One direction is not enough: M2 alone is covered by M2 + S2, but not the other way round.
  auto covers = [](const Reading& x, const Reading& y) {
    for (const CompoundTerm& t : x.terms) {
      if (t.coefficient == 0) continue;
      bool found = false;
      for (const CompoundTerm& u : y.terms)
        found = found || (u.component == t.component && u.coefficient == t.coefficient);
      if (!found) return false;
    }
    return true;
  };
  return covers(a, b) && covers(b, a);
}

// Coefficients 2 of M2 and -1 of S2 give "2 M2 - S2". A coefficient of size 1 is not written, and
// a leading minus has no space after it.
std::string termsText(const std::vector<CompoundTerm>& terms) {
  std::string out;
  for (const CompoundTerm& t : terms) {
    if (t.coefficient == 0) continue;
    const int magnitude = t.coefficient < 0 ? -t.coefficient : t.coefficient;
    if (out.empty()) {
      if (t.coefficient < 0) out += "-";
    } else {
      out += t.coefficient < 0 ? " - " : " + ";
    }
    if (magnitude != 1) out += std::to_string(magnitude) + " ";
    out += t.component;
  }
  return out;
}

// Every reading of the items with `flips` sign changes in all (top level progressively
// from the right, inside each bracket likewise) whose species add up to `species`.
std::vector<Reading> readingsWith(const std::vector<Item>& items, int species, int flips,
                                  bool allowS1) {
  std::vector<Reading> found;
  // Flips per level: index 0 the top level, then one per bracket.
  std::vector<size_t> brackets;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].bracket) brackets.push_back(i);
  // levels[0] is how many items, counted from the right, are negative; each later entry is the
  // same for the members of one bracket.
  std::vector<int> levels(brackets.size() + 1, 0);
  std::vector<int> limits(brackets.size() + 1);
  // All items may change sign, but the first member of a bracket never does, because changing
  // every member would repeat the change of the bracket as a whole.
  limits[0] = static_cast<int>(items.size());
  for (size_t b = 0; b < brackets.size(); ++b)
    limits[b + 1] = static_cast<int>(items[brackets[b]].members.size()) - 1;
  // The members that have a second component (K, S), for the choices.
  std::vector<std::pair<size_t, size_t>> choosable;
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t m = 0; m < items[i].members.size(); ++m) {
      const Letter* l = items[i].members[m].letter;
      // K may be either of its components in any search; S may be S1 only when the caller allows
      // it.
      if (l->second && (allowS1 || l->second != &kS1)) choosable.emplace_back(i, m);
    }
  // Odometer over the flip levels.
  for (;;) {
    // Only settings with exactly the wanted number of changes are tried, which lets the caller go
    // through the numbers in rising order.
    int total = 0;
    for (int v : levels) total += v;
    if (total == flips) {
      // Bit q of choice gives the second component to the q-th letter that has one, so two such
      // letters are tried in four ways.
      for (unsigned choice = 0; choice < (1u << choosable.size()); ++choice) {
        Reading r;
        int sum = 0;
        for (size_t i = 0; i < items.size(); ++i) {
          const Item& item = items[i];
          // With three items and one change, only index 2 is negative; with two changes, indexes 1
          // and 2.
          const bool itemNegative = static_cast<int>(i) >= limits[0] - levels[0];
          int bracketLevel = 0;
          for (size_t b = 0; b < brackets.size(); ++b)
            if (brackets[b] == i) bracketLevel = levels[b + 1];
          for (size_t m = 0; m < item.members.size(); ++m) {
            const Member& member = item.members[m];
            const Component* c = member.letter->first;
            for (size_t q = 0; q < choosable.size(); ++q)
              if (choosable[q] == std::make_pair(i, m) && (choice >> q & 1u))
                c = member.letter->second;
            const bool memberNegative =
                static_cast<int>(m) >= static_cast<int>(item.members.size()) - bracketLevel;
            // Two minus signs cancel: in a negative bracket (SK) whose K is negative as well, S is
            // subtracted and K is added.
            const int sign = (itemNegative != memberNegative) ? -1 : 1;
            // The multiplier of an item applies to each member of its bracket, on top of the
            // member's own.
            const int coefficient = sign * item.count * member.count;
            sum += coefficient * c->species;
            addTerm(r, *c, coefficient);
          }
        }
        if (sum != species) continue;
        bool known = false;
        // Different choices can arrive at one sum: two letters K give K1 + K2 and K2 + K1. These
        // count as one reading, or the name would wrongly be called ambiguous.
        for (const Reading& other : found) known = known || sameReading(other, r);
        if (!known) found.push_back(r);
      }
    }
    // Raises the lowest level and, when it passes its limit, sets it back to 0 and carries into
    // the next. A carry out of the last level means that all settings have been seen.
    size_t level = 0;
    while (level < levels.size() && ++levels[level] > limits[level]) levels[level++] = 0;
    if (level == levels.size()) break;
  }
  return found;
}

}  // namespace

std::string CompoundFormula::text() const {
  return termsText(terms);
}

// Takes the first number of sign changes that gives the species. For 2MK3 no change gives 4 + 2 =
// 6 or 4 + 1 = 5; one change gives 4 - 2 = 2 or 4 - 1 = 3, so the answer is 2 M2 - K1.
CompoundFormula readCompoundName(std::string_view given) {
  CompoundFormula out;
  const std::optional<std::string> normal = normalisedConstituentName(given);
  if (!normal) {
    out.name = std::string(given);
    out.refusal = "not a constituent name";
    return out;
  }
  const std::string& s = *normal;
  out.name = s;
  // These two must be caught before the search, which would form a compound out of their letters.
  if (s == "M(SK)2" || s == "M(KS)2") {
    out.refusal = s == "M(SK)2" ? "the list's other name of alpha2 (254.556), not M2 + S2 - K2"
                                : "the list's other name of beta2 (256.554), not M2 + K2 - S2";
    return out;
  }
  // A multiplier in the search applies to one component, so 3K could only become 3 K1 there (3 + 2
  // = 5). The split form, 1 + 2 + 2 = 5, has to be written out here.
  if (s == "3KM5") {
    // As the national service's published tables form it (its harmonics file's V0 + u), and
    // Annex B's principle allows: three K of species 1 and 2, K1 + K2 + M2, not 3 K1 + M2
    // (the IHO list's row, half a turn away).
    Reading r;
    addTerm(r, kK1, 1);
    addTerm(r, kK2, 1);
    addTerm(r, kM2, 1);
    out.species = 5;
    out.terms = r.terms;
    out.k = r.k;
    return out;
  }
  // end is left at the first of the closing digits: the letters are before it and the species from
  // it on. In 2MS6 it is 3.
  size_t end = s.size();
  while (end > 0 && isDigit(s[end - 1])) --end;
  // Fails both for a name without closing digits and for one made of digits alone.
  if (end == s.size() || end == 0) {
    out.refusal = "no species number at the end of the name";
    return out;
  }
  {
    // A copy of end is moved on here, because end itself still bounds the parsing of the letters.
    size_t p = end;
    if (!readCount(s, p, out.species) || out.species == 0) {
      out.refusal = "the species number is not 1 to 999";
      return out;
    }
  }
  std::vector<Item> items;
  size_t pos = 0;
  while (pos < end) {
    Item item;
    if (isDigit(s[pos])) {
      if (!readCount(s, pos, item.count) || item.count == 0) {
        out.refusal = "a multiplier is not 1 to 999";
        return out;
      }
      item.explicitCount = true;
      if (pos >= end) {
        out.refusal = "a multiplier without its letter";
        return out;
      }
    }
    if (s[pos] == '(') {
      item.bracket = true;
      ++pos;
      while (pos < end && s[pos] != ')') {
        Member m;
        if (isDigit(s[pos]) && (!readCount(s, pos, m.count) || m.count == 0 || pos >= end)) {
          out.refusal = "a multiplier without its letter";
          return out;
        }
        m.letter = readLetter(s, pos);
        if (!m.letter) {
          out.refusal = pos < end ? unknownLetter(s, pos) : "a bracket is not closed";
          return out;
        }
        item.members.push_back(m);
      }
      // Reaching end means that the species digits came before any closing bracket.
      if (pos >= end || item.members.size() < 2) {
        out.refusal = pos >= end ? "a bracket is not closed" : "a bracket holds one letter";
        return out;
      }
      ++pos;
    } else {
      Member m;
      m.letter = readLetter(s, pos);
      if (!m.letter) {
        out.refusal = unknownLetter(s, pos);
        return out;
      }
      item.members.push_back(m);
    }
    items.push_back(item);
  }

  // A written multiplier or a bracket leads to the general search instead, even if it is the only
  // item.
  if (items.size() == 1 && !items[0].bracket && !items[0].explicitCount) {
    // An overtide: the letter's component of the largest species that divides the number.
    const Letter* l = items[0].members[0].letter;
    const Component* c = nullptr;
    // The larger species is preferred: S4 becomes 2 S2, while S3 becomes 3 S1 because 2 does not
    // divide 3. M3 has no such second choice and is refused.
    for (const Component* option : {l->first, l->second})
      if (option && out.species % option->species == 0 && (!c || option->species > c->species))
        c = option;
    if (!c) {
      out.refusal = "the species of " + std::string(l->first->name) + " does not divide " +
                    std::to_string(out.species);
      return out;
    }
    Reading r;
    addTerm(r, *c, out.species / c->species);
    out.terms = r.terms;
    out.k = r.k;
    return out;
  }

  // The sum of the limits that readingsWith sets for its levels, so the loop below reaches every
  // setting of the signs.
  int maxFlips = static_cast<int>(items.size());
  for (const Item& item : items)
    if (item.bracket) maxFlips += static_cast<int>(item.members.size()) - 1;
  // S is read as S1 only after S2 has failed with all signs. MS3 gives 4, 0 and -4 with S2, and
  // then 2 + 1 = 3 with S1, hence M2 + S1.
  for (bool allowS1 : {false, true}) {
    for (int flips = 0; flips <= maxFlips; ++flips) {
      const std::vector<Reading> found = readingsWith(items, out.species, flips, allowS1);
      if (found.empty()) continue;
      // Readings with more changes are not looked at once a number has given any, so only a tie at
      // the lowest number is ambiguous.
      if (found.size() > 1) {
        out.refusal = "ambiguous: " + termsText(found[0].terms) + " and " +
                      termsText(found[1].terms) + " both have species " +
                      std::to_string(out.species);
        return out;
      }
      out.terms = found[0].terms;
      out.k = found[0].k;
      // Letters M, S, M with species 2 read as M2 + S2 - M2, and the cancelled M2 is removed here.
      // k needs no correction, being a net sum already.
      std::erase_if(out.terms, [](const CompoundTerm& t) { return t.coefficient == 0; });
      if (out.terms.empty()) {
        out.refusal = "the components cancel";
        return out;
      }
      return out;
    }
  }
  out.refusal = "no signs of the components give species " + std::to_string(out.species);
  return out;
}

// The indexes stored are positions in this model's mains, so the record is valid only with this
// model or one with the same mains in the same order.
CompoundConstituentRecord compoundRecord(const ConstituentModel& model,
                                         const CompoundFormula& formula) {
  if (!formula.formed())
    throw std::invalid_argument(formula.name + " forms no compound: " + formula.refusal);
  CompoundConstituentRecord record;
  record.name = formula.name;
  for (const CompoundTerm& t : formula.terms) {
    CompoundComponent part{static_cast<double>(t.coefficient), -1};
    // The index -1 means not found yet, and the loop stops at the first match. Names in the model
    // may be padded, those of the formula are not.
    for (size_t i = 0; i < model.mains.size() && part.main < 0; ++i)
      if (unpaddedName(model.mains[i].name) == t.component) part.main = static_cast<int>(i);
    if (part.main < 0)
      throw std::invalid_argument(formula.name + ": component " + t.component +
                                  " is not a main constituent");
    record.components.push_back(part);
  }
  return record;
}

}  // namespace tide
