/*
 * Keeps one database session open across calls, runs each operation in its own transaction and
 * starts over once when the session was lost. An operation may therefore run twice, so callbacks
 * given to Executer must set their results afresh instead of adding to them.
 */
#include "planning/access_connection.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/sql_errors.hpp"

#include <soci/soci.h>

namespace valdrix {

TConnexionAcces::TConnexionAcces(DefinitionConnexion definition, int iIndiceCentre, std::string sProgramme)
    : definition_(std::move(definition)), iIndiceCentre_(iIndiceCentre), sProgramme_(std::move(sProgramme)) {}

TConnexionAcces::~TConnexionAcces() { Fermer(); }

void TConnexionAcces::Connecter() {
  // An existing session is taken as it is, without a test; a dead one shows only when an operation
  // fails.
  if (dbBorne_) return;
  dbBorne_ = OuvrirSession(definition_);
  ContexteActivation();
}

void TConnexionAcces::ContexteActivation() {
  if (!dbBorne_) {
    EcrireFichierLog("ContexteActivation: base déconnectée");
    return;
  }
  const auto centre = CodeCentreIndice(iIndiceCentre_);
  if (!centre) {
    EcrireFichierLog("Activation contexte - Erreur centre " + std::to_string(iIndiceCentre_));
    return;
  }
  try {
    // Committed on its own before any operation starts, so an operation that rolls back does not
    // undo the context.
    TTransaction tr(*dbBorne_, ModeTransaction::Ecriture);
    const int code = *centre;
    *dbBorne_ << "EXECUTE PROCEDURE CONTEXT_ACTIVATION(0, :centre, :programme)",
        soci::use(code, "centre"), soci::use(sProgramme_, "programme");
    tr.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog("ContexteActivation: " + MessageErreurSql(e));
  }
}

// False without a session, so a failed opening is rethrown by Executer instead of being tried
// again.
bool TConnexionAcces::Perdue() const { return dbBorne_ && !dbBorne_->is_connected(); }

void TConnexionAcces::Fermer() noexcept { FermerSession(std::move(dbBorne_)); }

void TConnexionAcces::Executer(ModeTransaction mode, const std::function<void(soci::session&)>& operation) {
  for (int essai = 0;; ++essai) {
    try {
      Connecter();
      TTransaction transaction(*dbBorne_, mode);
      operation(*dbBorne_);
      if (mode == ModeTransaction::Ecriture) transaction.Valider();
      return;
    } catch (const std::exception&) {
      // Only a lost connection is worth a second try: anything else (a refused booking, a
      // database that cannot be reached at all) fails the same way again.
      if (essai > 0 || !Perdue()) throw;
      EcrireFichierLog("BorneAcces: connexion perdue, reconnexion");
      // The transaction has already been destroyed by the unwinding, so it ends before the session
      // it refers to.
      Fermer();
    }
  }
}

}  // namespace valdrix
