/*
 * Links the card path to the kiosk sessions by handing the front a session factory that owns a
 * card recipient. That recipient keeps only a reference to the kiosk list in `sessions`, so the
 * lists must outlive it.
 */
#include "kiosk/kiosk_delivery.hpp"

#include "db/data_module.hpp"
#include "kiosk/kiosk_session.hpp"

namespace valdrix {

void TDestinatairesBornes::InsertionCarteBornes(const std::string& sCommande,
                                                const std::string& sDestination) {
  DistribuerAuxSessions<TBorneInteractive>(
      bornes_, sDestination, "InsertionCarte",
      [&](TBorneInteractive& borne) { borne.InsertionCarte(sCommande); });
}

FabriqueSession BrancherBornes(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                               boost::asio::io_context& reseau) {
  return FabriqueAvecDestinataires(
      FabriqueBorne(reseau), std::make_unique<TDestinatairesBornes>(sessions.lstSessionBorne()), dm);
}

}  // namespace valdrix
