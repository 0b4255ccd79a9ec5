// The data-file reader on any bytes: records, columns, the end mark, through the disk.
#include "astro/tide_file_reader.h"
#include "platform/disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::MemoryDisk disk;
  disk.addDirectory("d");
  disk.addFile("d/tide3x.dat", std::string(reinterpret_cast<const char*>(data), size));
  try {
    astro::tidefile::DataFile file(disk, "d", "TIDE3X.DAT");
    size_t total = 0;
    while (!file.atEnd()) {
      std::string line = file.readLine();
      if (line.size() > astro::tidefile::LineSource::kMaxRecord) __builtin_trap();
      total += line.size();
      for (int first = 1; first < 150; first += 7)
        (void)astro::tidefile::columnsOf(line, first, first + 9);
    }
    (void)total;
    file.readLine();  // past the end: error 62
    __builtin_trap();
  } catch (const pc::RunTimeError& e) {
    if (e.number() != pc::kInputPastEnd) __builtin_trap();
  }
  return 0;
}
