/*
 * Passes card commands from the data module on to the kiosk sessions. BrancherBornes builds the
 * delivery over the kiosk list and ties its registration to the session factory it returns, so the
 * delivery stays registered for as long as a copy of that factory exists.
 */
#include "kiosk/card_delivery.hpp"

#include "db/data_module.hpp"
#include "kiosk/kiosk_session.hpp"

namespace valdrix {

void TDestinatairesBornes::InsertionCarteBornes(const std::string& sCommande,
                                                const std::string& sDestination) {
  DistribuerAuxSessions<TBorneInteractive>(
      bornes_, sDestination, "InsertionCarte",
      [&](TBorneInteractive& borne) { borne.InsertionCarte(sCommande); });
}

namespace {

// The delivery registered with the data module for as long as it lives.
class LienDestinataires {
 public:
  // The member takes ownership before the body registers the object, because the data module is
  // given a reference to what destinataires_ owns.
  LienDestinataires(std::unique_ptr<IDestinatairesCarte> destinataires,
                    const std::shared_ptr<TdmInterface>& dm)
      : destinataires_(std::move(destinataires)), dm_(dm) {
    dm->AjouterDestinataires(*destinataires_);
  }
  // The link holds the data module weakly, so it may already be gone and there is then nothing to
  // withdraw from. The body runs before the members are destroyed, so the delivery still exists
  // while it is withdrawn.
  ~LienDestinataires() {
    if (auto dm = dm_.lock()) dm->RetirerDestinataires(*destinataires_);
  }
  LienDestinataires(const LienDestinataires&) = delete;
  LienDestinataires& operator=(const LienDestinataires&) = delete;

 private:
  std::unique_ptr<IDestinatairesCarte> destinataires_;
  std::weak_ptr<TdmInterface> dm_;
};

}  // namespace

FabriqueSession FabriqueAvecDestinataires(FabriqueSession fabrique,
                                          std::unique_ptr<IDestinatairesCarte> destinataires,
                                          const std::shared_ptr<TdmInterface>& dm) {
  // A std::function must be copyable and the link is not, so copies of the factory share one link
  // and the last copy to go unregisters the delivery.
  auto lien = std::make_shared<LienDestinataires>(std::move(destinataires), dm);
  return [lien, fabrique = std::move(fabrique)](const ContexteSession& ctx) { return fabrique(ctx); };
}

FabriqueSession BrancherBornes(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                               boost::asio::io_context& reseau) {
  return FabriqueAvecDestinataires(
      FabriqueBorne(reseau), std::make_unique<TDestinatairesBornes>(sessions.lstSessionBorne()), dm);
}

}  // namespace valdrix
