// A secondary (subordinate) current station's events from its reference station's: the
// offsets of its record (minutes added to the times of the two slacks, of the strongest
// flood and of the strongest ebb, and the ratios of its flood and ebb speeds to the
// reference's) applied event by event, as the national services' tables of current
// differences are used.
#pragma once

#include <stdexcept>
#include <vector>

#include "helixor/core/events/current_events.h"
#include "helixor/core/stations/station.h"

namespace tide {

struct CurrentOffsets {
  double slackBeforeFloodMinutes = 0, maxFloodMinutes = 0;
  double slackBeforeEbbMinutes = 0, maxEbbMinutes = 0;
  double floodRatio = 1, ebbRatio = 1;  // dimensionless, > 0
};

// A record's offsets that cannot make a current's: what() names the field missing or bad.
class CurrentOffsetsError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The offsets of a subordinate current station's record: floodBeginsTime and ebbBeginsTime
// for the slacks, highTime and lowTime for the strongest flood and ebb, highHeight and
// lowHeight as the flood and ebb speed ratios (heightType "ratio" or unset). Throws
// CurrentOffsetsError for a time or ratio the record leaves out, a ratio that is not above
// nought, or another heightType.
CurrentOffsets currentOffsetsOf(const StationOffsets& offsets);

// Given the reference station's events in time order (findCurrentEvents; speeds along its
// flood axis, positive in flood) and the offsets, returns the subordinate station's, in time
// order: each slack before flood at its time plus slackBeforeFloodMinutes, each slack
// before ebb plus slackBeforeEbbMinutes, each strongest flood plus maxFloodMinutes with its
// speed times floodRatio, each strongest ebb plus maxEbbMinutes with its speed times
// ebbRatio, and a weakest flood or ebb (a current that slackens without turning) at its time
// plus the mean of the two slack offsets (it stands where the slacks would be) with its
// speed times its own direction's ratio. The speeds stay along the subordinate's flood axis
// (its own flood and ebb directions name it). Events whose offsets would reorder them are
// returned sorted by their new times.
std::vector<CurrentEvent> subordinateCurrentEvents(const std::vector<CurrentEvent>& reference,
                                                   const CurrentOffsets& offsets);

}  // namespace tide
