/*
 * Ties the registration of a card delivery to the life of a session factory. The factory returned
 * holds a link that registers on construction and withdraws on destruction, and otherwise only
 * passes calls on.
 */
#include "push/card_delivery.hpp"

#include "db/data_module.hpp"

namespace valdrix {

namespace {

// The delivery registered with the data module for as long as it lives.
class LienDestinataires {
 public:
  LienDestinataires(std::unique_ptr<IDestinatairesCarte> destinataires,
                    const std::shared_ptr<TdmInterface>& dm)
      : destinataires_(std::move(destinataires)), dm_(dm) {
    dm->AjouterDestinataires(*destinataires_);
  }
  ~LienDestinataires() {
    // The module may have gone first; there is then nothing to withdraw from.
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
  // Shared, so copies of the factory keep a single registration, withdrawn with the last of them.
  auto lien = std::make_shared<LienDestinataires>(std::move(destinataires), dm);
  return [lien, fabrique = std::move(fabrique)](const ContexteSession& ctx) { return fabrique(ctx); };
}

}  // namespace valdrix
