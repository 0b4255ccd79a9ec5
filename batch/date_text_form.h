// How a build of the argument program reads a typed date: part of each build's case
// settings (case_builds.h), used by the dialogue's calendar (pcbridge/dateprcs.h).
#pragma once

namespace lib {

// helixor reads a typed date split at its slashes; helixor-omit and helixor-plain read
// fixed columns 1-5, 7-8 and 10-11.
enum class DateTextForm { split, fixedColumns };

}  // namespace lib
