// V0, u and f of every constituent of a model from one elements record, the arithmetic of
// the arguments table's two passes in their order: shared by the arguments at an instant
// and a case computed from a model. Internal to the core.
#pragma once

#include "helixor/core/astro/elements.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace tide {

// tau (radians) with the elements e (radians: s, h, p, p1 at the instant of V0, N at the
// instant of u and f); writes model.size() values into each of V0 (degrees, [0, 360)),
// u (degrees) and f.
void argumentsOfElements(const ConstituentModel& model, const ElementsRecord& e, double tau,
                         Nodal treatment, const LatitudeFactors& factors, double* V0, double* u,
                         double* f);
// The V0 part alone: the same bits.
void equilibriumArgumentsOfElements(const ConstituentModel& model, const ElementsRecord& e,
                                    double tau, double* V0);

}  // namespace tide
