#include "planning/tv_delivery.hpp"

#include "db/transaction.hpp"
#include "host/log.hpp"
#include "kiosk/card_delivery.hpp"
#include "planning/tv_notifications.hpp"
#include "planning/tv_session.hpp"

namespace valdrix {

void TDestinatairesPlanningTV::NotificationPlanningTV() {
  // With no screen the queue stays as it is.
  if (ecrans_.NombreOccupes() == 0) return;
  std::optional<std::int64_t> idMax;
  try {
    TOperation op(ModeTransaction::Lecture);
    idMax = DernierChangementTV(op.sql());
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationPlanning: ") + e.what());
    return;
  }
  if (!idMax) return;
  DistribuerAuxSessions<TPlanningTV>(ecrans_, "", "NotificationPlanning",
                                     [&](TPlanningTV& ecran) { ecran.NotificationPlanning(*idMax); });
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
