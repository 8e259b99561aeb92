#pragma once
// The live feed of the planning TV: the reservation changes the database queues in
// T_PLANNING_TV (read for the screens, then cleared), and the made-up changes of the socket
// test (69999).

#include "planning/tv_planning.hpp"
#include "push/push_messages.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace valdrix {

// The newest queued change; nullopt when the queue is empty. The event path reads it before
// telling the screens, so that the clearing that follows stays within what they were shown.
std::optional<std::int64_t> DernierChangementTV(soci::session& sql);

// The queued changes after `idApres` up to `idMax`, oldest first, as the 60004 message tells
// them.
std::vector<TEnr_ChangementPlanning> LireChangementsTV(soci::session& sql, std::int64_t idApres, std::int64_t idMax);

// Removes the queued changes up to `idMax`; later ones wait for their own event.
void EffacerChangementsTV(soci::session& sql, std::int64_t idMax);

// The socket test's reservation made by client `idClient` (-1: nobody) on the `iSaut`-th slot
// of `periode`, and its cancellation of the `iSaut`-th live reservation of `periode`.
TEnr_ChangementPlanning AjoutTestTV(soci::session& sql, std::int64_t idClient, const TEnr_PeriodeTV& periode,
                                    int iSaut);
TEnr_ChangementPlanning AnnulationTestTV(soci::session& sql, const TEnr_PeriodeTV& periode, int iSaut);

}  // namespace valdrix
