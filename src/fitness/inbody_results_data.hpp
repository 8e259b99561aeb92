#pragma once
// What a measurement stores: one CLIENTS_TEST row for the member and one CLIENTS_MESURE row per
// measured parameter, certified, in the test. A plain function on a connection the caller holds
// in one transaction, so a test is stored whole or not at all; it throws the database's errors.

#include "fitness/inbody_results.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace valdrix {

// The new test's identifier. `idCentre` none: the creating centre is left NULL.
std::int64_t EnregistrerTestInBody(soci::session& sql, std::int64_t idClient,
                                   std::optional<std::int32_t> idCentre,
                                   const std::vector<MesureInBody>& mesures);

}  // namespace valdrix
