// The epoch of the node-factor explorer: every element but the node longitude is held at
// 2000.0, and every evaluation uses it as both its start and its middle instant.
#pragma once

namespace orbitron {

// Julian day of 2000 January 1, 12 h.
inline constexpr double kEpoch2000 = 2451545.0;

}  // namespace orbitron
