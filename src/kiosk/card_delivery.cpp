#include "kiosk/card_delivery.hpp"

#include "db/data_module.hpp"
#include "host/log.hpp"
#include "kiosk/kiosk_session.hpp"

namespace valdrix {

void TDestinatairesBornes::InsertionCarteBornes(const std::string& sCommande,
                                                const std::string& sDestination) {
  bornes_.PourChaque([&](int slot, SessionTenue& session) {
    if (!EstDestinataire(session.IdSession(), sDestination)) return;
    try {
      session.Appeler([&](ISessionApplication& application) {
        if (auto* borne = dynamic_cast<TBorneInteractive*>(&application)) borne->InsertionCarte(sCommande);
      });
    } catch (const std::exception& e) {
      // One kiosk's failure never keeps the card from the others.
      EcrireFichierLog("InsertionCarte (" + std::to_string(slot) + "): " + e.what());
    }
  });
}

namespace {

// The delivery registered with the data module for as long as it lives.
class LienCartes {
 public:
  LienCartes(ListeSessions& bornes, const std::shared_ptr<TdmInterface>& dm) : destinataires_(bornes), dm_(dm) {
    dm->AjouterDestinataires(destinataires_);
  }
  ~LienCartes() {
    if (auto dm = dm_.lock()) dm->RetirerDestinataires(destinataires_);
  }
  LienCartes(const LienCartes&) = delete;
  LienCartes& operator=(const LienCartes&) = delete;

 private:
  TDestinatairesBornes destinataires_;
  std::weak_ptr<TdmInterface> dm_;
};

}  // namespace

FabriqueSession BrancherBornes(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                               boost::asio::io_context& reseau) {
  auto lien = std::make_shared<LienCartes>(sessions.lstSessionBorne(), dm);
  return [lien, fabrique = FabriqueBorne(reseau)](const ContexteSession& ctx) { return fabrique(ctx); };
}

}  // namespace valdrix
