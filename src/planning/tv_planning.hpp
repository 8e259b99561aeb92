#pragma once
// What a planning TV panel shows: the classes of its window with their occupancy (60001), and
// the activity (60002) and room (60003) lists the browser names them with.

#include "base/date_time.hpp"
#include "planning/tv_configuration.hpp"

#include <nlohmann/json.hpp>
#include <soci/session.h>

#include <cstdint>
#include <utility>

namespace valdrix {

// From `aujourdhui`'s midnight plus the panel's offset, for its number of days.
struct TEnr_PeriodeTV {
  DateHeure debut;
  DateHeure fin;
};
TEnr_PeriodeTV PeriodePanneau(const TEnr_Panneau& panneau, DateHeure aujourdhui);

// "data" of 60001: the live slots of centre `iCodeCentre` starting in `periode`, of the panel's
// activities (all when it has none), by start time. Throws on database errors.
nlohmann::ordered_json ListerCreneauxTV(soci::session& sql, std::int32_t iCodeCentre,
                                        const TEnr_PeriodeTV& periode, const TEnr_Panneau& panneau);
// "activities" of 60002.
nlohmann::ordered_json ListerTachesTV(soci::session& sql);
// "rooms" of 60003.
nlohmann::ordered_json ListerLieuxTV(soci::session& sql);

}  // namespace valdrix
