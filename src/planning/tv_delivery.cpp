#include "planning/tv_delivery.hpp"

#include "base/log.hpp"
#include "db/transaction.hpp"
#include "planning/tv_notifications.hpp"
#include "planning/tv_session.hpp"
#include "push/card_delivery.hpp"

namespace valdrix {

void TDestinatairesPlanningTV::NotificationPlanningTV() {
  // With no screen the queue stays as it is.
  if (ecrans_.NombreOccupes() == 0) return;
  std::optional<std::int64_t> idMax;
  std::vector<TEnr_ChangementPlanning> changements;
  try {
    TOperation op(ModeTransaction::Lecture);
    idMax = DernierChangementTV(op.sql());
    if (!idMax) return;
    // Read once for every screen; what cannot be read is still cleared below, as a screen's
    // failed notification never keeps the queue.
    changements = LireChangementsTV(op.sql(), *idMax);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationPlanning: ") + e.what());
    if (!idMax) return;
  }
  DistribuerAuxSessions<TPlanningTV>(ecrans_, "", "NotificationPlanning",
                                     [&](TPlanningTV& ecran) { ecran.NotificationPlanning(changements); });
  const auto premier = ecrans_.Obtenir(0);
  if (!premier) return;
  try {
    premier->Appeler([&](ISessionApplication& application) {
      if (auto* ecran = dynamic_cast<TPlanningTV*>(&application)) ecran->NotificationEffacement(*idMax);
    });
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationEffacement: ") + e.what());
  }
}

FabriqueSession BrancherPlanningTV(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                   boost::asio::io_context& reseau) {
  return FabriqueAvecDestinataires(FabriquePlanningTV(reseau),
                                   std::make_unique<TDestinatairesPlanningTV>(sessions.lstSessionPlanningTV()), dm);
}

}  // namespace valdrix
