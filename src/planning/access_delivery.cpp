/*
 * Passes card commands on to the sessions their destination selects, and builds a session factory
 * that owns the object doing so.
 */
#include "planning/access_delivery.hpp"

#include "planning/access_session.hpp"
#include "push/card_delivery.hpp"

namespace valdrix {

void TDestinatairesAcces::InsertionCartePlanning(const std::string& sCommande, const std::string& sDestination) {
  DistribuerAuxSessions<TPlanningAcces>(acces_, sDestination, "InsertionCarte",
                                        [&](TPlanningAcces& acces) { acces.InsertionCarte(sCommande); });
}

FabriqueSession BrancherPlanningAcces(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                      boost::asio::io_context& reseau) {
  // The delivery object keeps a reference to this list, so `sessions` must outlive it.
  return FabriqueAvecDestinataires(
      FabriqueAcces(reseau), std::make_unique<TDestinatairesAcces>(sessions.lstSessionPlanningAcces()), dm);
}

}  // namespace valdrix
