#pragma once
// The screen beside the turnstiles and the planning TV as the front serves them: their
// descriptors. Neither serves anything beyond its bundle and its commands.

#include "http/application_descriptor.hpp"

namespace valdrix {

// `fabrique` makes the sessions (`FabriqueAcces`, `FabriquePlanningTV`, with the event path
// plugged in).
DescripteurApplication DescripteurPlanningAcces(FabriqueSession fabrique);
DescripteurApplication DescripteurPlanningTV(FabriqueSession fabrique);

}  // namespace valdrix
