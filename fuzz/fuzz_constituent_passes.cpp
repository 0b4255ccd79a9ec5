// The main-constituent and shallow-water passes on fuzzed records: the input is a
// TIDE3X.DAT text, a NUL, a TIDE3Y.DAT text; the elements come from the first bytes.
#include <cmath>

#include "fuzz_support.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "helixor/core/nodal/latitude_factors.h"

using namespace tide;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  ElementsRecord e;
  uint8_t angles[5] = {};
  uint8_t mode = 0;
  fuzzing::take(in, mode);
  for (uint8_t& a : angles) fuzzing::take(in, a);
  e.s = angles[0] * 0.0246;
  e.h = angles[1] * 0.0246;
  e.p = angles[2] * 0.0246;
  e.N = angles[3] * 0.0246;
  e.p1 = angles[4] * 0.0246;
  const Nodal treatments[] = {Nodal::satellites, Nodal::omit, Nodal::fixed};
  Nodal treatment = treatments[mode % 3];
  std::string mains(fuzzing::takeUntil(in, '\0'));
  std::string shallow(in);
  ConstituentTable table;
  try {
    // Latitude 0 has no latitude factor R1.
    LatitudeFactors factors = latitudeFactors((mode % 181) - 90.0);
    tide::tidefile::TextLines x(mains, "TIDE3X.DAT");
    int last = readMainConstituentRecords(x, table, e, factors, treatment, [&](int k) {
      if (k < 1 || k > table.last()) __builtin_trap();
    });
    tide::tidefile::TextLines y(shallow, "TIDE3Y.DAT");
    readShallowWaterRecords(y, table, last, [&](int k) {
      if (k < 1 || k > table.last()) __builtin_trap();
    });
  } catch (const DataFileError&) {
  } catch (const DataFileDamaged&) {
  } catch (const ArithmeticOverflow&) {
  } catch (const LatitudeAtEquator&) {
  }
  return 0;
}
