// Writes the shipped data files TIDE3X.DAT and TIDE3Y.DAT from the tidal potential
// catalogue and the list of wanted constituents, and prints an account of the derivation.
// Usage: make_tide_files CATALOGUE LIST OUTPUT_DIRECTORY [LIBRARY_LIST]
// With LIBRARY_LIST it also writes the library path's constituents-library.txt.
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/tide_data/library_file.h"
#include "tools/tide_data/tide_files.h"

namespace {

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: make_tide_files CATALOGUE LIST OUTPUT_DIRECTORY [LIBRARY_LIST]\n"
                 "  e.g. make_tide_files data/cte1973.txt tools/constituents.txt data"
                 " tools/constituents-library.txt\n";
    return 64;
  }
  try {
    TideFiles files = makeTideFiles(readWhole(argv[1]), readWhole(argv[2]));
    const std::string dir = argv[3];
    LibraryFile library;
    if (argc == 5) library = makeLibraryFile(readWhole(argv[1]), readWhole(argv[4]), files);
    writeWhole(dir + "/TIDE3X.DAT", files.mainFile);
    writeWhole(dir + "/TIDE3Y.DAT", files.shallowFile);
    std::cout << derivationReport(files);
    std::cout << files.mains.size() << " main and " << files.wanted.shallow.size()
              << " shallow-water constituents written to " << dir << "\n";
    if (argc == 5) {
      writeWhole(dir + "/constituents-library.txt", library.text);
      TideFiles report;
      report.mains = library.mains;
      std::cout << derivationReport(report);
      std::cout << library.mains.size() << " main constituents and " << library.compounds.size()
                << " compounds written to " << dir << "/constituents-library.txt\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_tide_files: " << e.what() << "\n";
    return 1;
  }
}
