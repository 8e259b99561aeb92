#pragma once
// A reservation made or cancelled reaches the planning TV screens: on the database's
// "PLANNING_TV" event the event hub reads the queue once with this reading, then hands the
// changes to every screen, the first one clearing them (push/event_hub.hpp).

#include "push/event_hub.hpp"

#include <cstdint>
#include <optional>

namespace valdrix {

// The changes queued after `idApres`, up to the newest one, read on a pooled connection; nullopt
// when none is newer. The newest change is read first: one committed while the screens are told
// is neither shown nor cleared now, its own event brings it. Changes that cannot be read give an
// empty lot that still names the newest one, so that the queue is cleared all the same: a
// failed notification never keeps it.
std::optional<TLotChangementsPlanning> LireChangementsPlanningTV(std::int64_t idApres);

}  // namespace valdrix
