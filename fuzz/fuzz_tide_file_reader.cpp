// The data-file reader on any bytes: records, columns, the end mark, through the disk.
#include "batch/pc_data_files.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "platform/disk.h"

// Puts the input on an in-memory disk and reads it line by line through the data-file reader,
// trapping on a line over kMaxRecord. Column ranges starting at 1, 8 and so on to 148 are cut from
// each line, however short it is. One more read must then fail with pastEnd; any other
// DataFileError traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::MemoryDisk disk;
  disk.addDirectory("d");
  disk.addFile("d/tide3x.dat", std::string(reinterpret_cast<const char*>(data), size));
  try {
    lib::PcDataFile file(disk, "d", "TIDE3X.DAT");
    size_t total = 0;
    while (!file.atEnd()) {
      std::string line = file.readLine();
      if (line.size() > tide::tidefile::LineSource::kMaxRecord) __builtin_trap();
      total += line.size();
      for (int first = 1; first < 150; first += 7)
        (void)tide::tidefile::columnsOf(line, first, first + 9);
    }
    (void)total;
    file.readLine();  // past the end
    __builtin_trap();
  } catch (const tide::DataFileError& e) {
    if (e.failure() != tide::DataFileError::Failure::pastEnd) __builtin_trap();
  }
  return 0;
}
