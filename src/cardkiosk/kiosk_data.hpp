#pragma once
// What the kiosks read at start: the database's own centre, the centre's logo, the station.

#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix::cardkiosk {

// F_CENTRE_BASE(): the centre the database belongs to; -1 when it gives none.
std::int32_t CentreDeLaBase(soci::session& sql);
// The centre's logo; nothing when it has none.
ChampImage LogoCentre(soci::session& sql, std::int32_t codeCentre);
// The station of this machine in the centre (created by the database the first time); nothing
// when the procedure returns no row. `nom` is cut to 50 characters and upper-cased here.
std::optional<std::int64_t> VerifierStation(soci::session& sql, const std::string& nom,
                                            std::int32_t codeCentre, const std::string& chemin);
// The name a station is known by: upper case, at most 50 characters.
std::string NomStation(const std::string& nomOrdinateur);

}  // namespace valdrix::cardkiosk
