/*
 * Gives the fitness functions one shared path: the member a request is about is worked out and
 * checked, then the function's body runs in a transaction whose exceptions become a log line and
 * an answer of 102.
 */
#include "fitness/tep_frame.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/date_texts.hpp"
#include "db/sql_errors.hpp"

namespace valdrix {

void JournaliserRequeteTEP(std::string_view journal, const std::exception& e) {
  EcrireFichierLog(std::string(journal) + " (JSON): " + e.what());
}

TEnr_ReponseFonction ExecuterTEP(std::string_view journal, ModeTransaction mode,
                                 const std::function<TEnr_ReponseFonction(soci::session&)>& corps,
                                 std::string chargeSurErreur) {
  try {
    TOperation op(mode);
    TEnr_ReponseFonction reponse = corps(op.sql());
    // The commit stands inside the try, so a commit that fails also answers 102 instead of 0.
    if (mode == ModeTransaction::Ecriture && reponse.idErreur == 0) op.Valider();
    return reponse;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(journal) + ": " + MessageErreurSql(e));
    return {TEP_ERREUR_BASE, std::move(chargeSurErreur)};
  }
}

TEnr_ReponseFonction ReponseTEP(const nlohmann::ordered_json& charge) { return {0, MembresJSON(charge)}; }

std::int64_t MembreDemande(const ParametresCommande& p, const TContexteTEP& contexte) {
  const std::int64_t demande = p.Entier("idClient", -1);
  return demande != -1 ? demande : contexte.idClient;
}

bool MembreAccessible(std::int64_t idClient, const TContexteTEP& contexte) {
  // Without the test on -1, a request naming nobody while nobody is logged in would compare -1
  // with -1 and pass.
  return idClient != -1 && (contexte.bPersonnel || idClient == contexte.idClient);
}

std::optional<DateHeure> DateDemandee(const ParametresCommande& p, const std::string& cle) {
  const auto texte = p.Texte(cle);
  if (!texte || texte->empty()) return std::nullopt;
  const auto date = LireDateSaisie(*texte);
  // Thrown while the request is being read, so LireRequeteTEP catches it and the function answers
  // 114.
  if (!date) throw ParametreIllisible(cle);
  return date;
}

std::int32_t CodeCentreTEP(const TContexteTEP& contexte) {
  return CodeCentreIndice(contexte.iIndiceCentre).value_or(0);
}

}  // namespace valdrix
