#include "planning/access_delivery.hpp"

#include "db/data_module.hpp"
#include "host/log.hpp"
#include "planning/access_session.hpp"

namespace valdrix {

void TDestinatairesAcces::InsertionCartePlanning(const std::string& sCommande, const std::string& sDestination) {
  acces_.PourChaque([&](int slot, SessionTenue& session) {
    if (!EstDestinataire(session.IdSession(), sDestination)) return;
    try {
      session.Appeler([&](ISessionApplication& application) {
        if (auto* acces = dynamic_cast<TPlanningAcces*>(&application)) acces->InsertionCarte(sCommande);
      });
    } catch (const std::exception& e) {
      // One screen's failure never keeps the card from the others.
      EcrireFichierLog("InsertionCarte (" + std::to_string(slot) + "): " + e.what());
    }
  });
}

namespace {

// The delivery registered with the data module for as long as it lives.
class LienCartesAcces {
 public:
  LienCartesAcces(ListeSessions& acces, const std::shared_ptr<TdmInterface>& dm)
      : destinataires_(acces), dm_(dm) {
    dm->AjouterDestinataires(destinataires_);
  }
  ~LienCartesAcces() {
    if (auto dm = dm_.lock()) dm->RetirerDestinataires(destinataires_);
  }
  LienCartesAcces(const LienCartesAcces&) = delete;
  LienCartesAcces& operator=(const LienCartesAcces&) = delete;

 private:
  TDestinatairesAcces destinataires_;
  std::weak_ptr<TdmInterface> dm_;
};

}  // namespace

FabriqueSession BrancherPlanningAcces(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                      boost::asio::io_context& reseau) {
  auto lien = std::make_shared<LienCartesAcces>(sessions.lstSessionPlanningAcces(), dm);
  return [lien, fabrique = FabriqueAcces(reseau)](const ContexteSession& ctx) { return fabrique(ctx); };
}

}  // namespace valdrix
