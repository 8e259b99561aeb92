/*
 * Looks up the newest queued change, then reads the changes up to it within one read operation; a
 * database error is logged, not passed on.
 */
#include "planning/tv_delivery.hpp"

#include "base/log.hpp"
#include "db/transaction.hpp"
#include "planning/tv_notifications.hpp"

namespace valdrix {

std::optional<TLotChangementsPlanning> LireChangementsPlanningTV(std::int64_t idApres) {
  std::optional<std::int64_t> idMax;
  TLotChangementsPlanning lot;
  try {
    TOperation op(ModeTransaction::Lecture);
    idMax = DernierChangementTV(op.sql());
    if (!idMax || *idMax <= idApres) return std::nullopt;
    lot.idMax = *idMax;
    lot.changements = LireChangementsTV(op.sql(), idApres, *idMax);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationPlanning: ") + e.what());
    // Without the newest number there is no bound to clear up to.
    if (!idMax) return std::nullopt;
  }
  return lot;
}

}  // namespace valdrix
