/*
 * Each descriptor is the base one for its application with the given session factory moved in;
 * nothing else is changed here.
 */
#include "planning/planning_application.hpp"

namespace valdrix {

DescripteurApplication DescripteurPlanningAcces(FabriqueSession fabrique) {
  DescripteurApplication d = DescripteurDeBase(Application::Acces);
  d.fabrique = std::move(fabrique);
  return d;
}

DescripteurApplication DescripteurPlanningTV(FabriqueSession fabrique) {
  DescripteurApplication d = DescripteurDeBase(Application::Planning);
  d.fabrique = std::move(fabrique);
  return d;
}

}  // namespace valdrix
