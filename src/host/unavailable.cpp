/*
 * Supplies a start's two refusals: a failed parameter result, which ends it early, and an
 * exception on opening.
 */
#include "host/unavailable.hpp"

#include "base/translations.hpp"

#include <stdexcept>

namespace valdrix {

ResultatParametres ParametresIndisponibles::InitialiserParametre() {
  return {false, Traductions()[2754]};
}

void HttpIndisponible::Activer(int port) {
  throw std::runtime_error("HTTP server not available on port " + std::to_string(port));
}

}  // namespace valdrix
