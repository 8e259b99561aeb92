/*
 * Opens the kiosk's connection on first use and ties each operation's transaction to a scope,
 * whose end also decides whether the connection is kept.
 */
#include "cardkiosk/kiosk_database.hpp"

#include "db/password.hpp"

#include <exception>

namespace valdrix::cardkiosk {

DefinitionConnexion DefinitionKiosque(const TEnr_ConfigServeur& config) {
  DefinitionConnexion d;
  d.sServeur = config.Base_Adresse_IP;
  d.sBase = config.Base_Alias;
  d.sUtilisateur = "SYSDBA";
  d.sMotDePasse = MotDePasseBase(config.sMotDePasse);
  return d;
}

TLienBase::~TLienBase() { Abandonner(); }

void TLienBase::Definir(DefinitionConnexion definition) {
  Abandonner();
  definition_ = std::move(definition);
}

soci::session& TLienBase::Session() {
  if (!session_) session_ = OuvrirSession(definition_);
  return *session_;
}

void TLienBase::Abandonner() noexcept {
  if (session_) FermerSession(std::move(session_));
}

// The count is compared again in the destructor: an operation begun during unwinding starts at 1
// and, ending normally, still sees 1, so it is not taken for a failure.
TOperationKiosque::TOperationKiosque(TLienBase& lien, ModeTransaction mode)
    : lien_(lien), exceptions_(std::uncaught_exceptions()) {
  try {
    transaction_ = std::make_unique<TTransaction>(lien_.Session(), mode);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is dropped here.
    lien_.Abandonner();
    throw;
  }
}

TOperationKiosque::~TOperationKiosque() {
  // Leaving by an exception: whatever failed, a new connection is the sure way back.
  const bool echec = std::uncaught_exceptions() > exceptions_;
  if (transaction_->Active()) {
    try {
      transaction_->Annuler();
    } catch (const std::exception&) {
    }
  }
  const bool saine = transaction_->Saine();
  // The transaction must go before the session it runs on.
  transaction_.reset();
  if (echec || !saine) lien_.Abandonner();
}

}  // namespace valdrix::cardkiosk
