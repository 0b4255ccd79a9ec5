// Shared by the harnesses of the prediction's inputs: the constituent model of the shipped
// data (its two data files and the library's further constituents), read once.
#pragma once

#include "batch/core_errors.h"
#include "batch/pc_data_files.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "platform/disk.h"

namespace fuzzing {

inline const tide::ConstituentModel& libraryModel() {
  static const tide::ConstituentModel model = lib::inPcTerms([] {
    pc::HostDisk disk;
    lib::PcDataDirectory files(disk, SUITE_SOURCE_DIR "/data");
    return tide::readLibraryConstituentModel(files);
  });
  return model;
}

}  // namespace fuzzing
