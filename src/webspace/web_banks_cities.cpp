/*
 * Answers the web space's commands that list banks and add a bank or a city. An addition
 * normalises its texts with Cle, refuses missing ones before opening a transaction, then looks for
 * an existing row and inserts only if there is none. Either way the answer carries the row's
 * identifier, so repeating a request gives the identifier already known. Database errors are
 * logged and answered with the code SQL.
 */
#include "webspace/web_banks_cities.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/numbering.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "http/http_message.hpp"
#include "webspace/web_banks_cities_data.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {
namespace {

// Trimmed, a to z in upper case, cut by characters; `defaut` when absent. A value that does not
// read is logged and leaves the default.
std::string Cle(const ParametresWeb& p, const char* cle, std::size_t longueur, const char* log,
                const std::string& defaut = {}) {
  try {
    // Upper case comes before the cut, so the limit applies to the final text: with a length of 5,
    // "ab12345" becomes "AB123".
    if (const auto t = p.Texte(cle)) return PremiersCaracteres(Majuscules(*t), longueur);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(log) + " (JSON): " + e.what());
  }
  return defaut;
}

TResultatWeb Identifiant(std::int64_t id) {
  TResultatWeb r;
  r.charge["id"] = id;
  return r;
}

}  // namespace

TResultatWeb Banque_Lister(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  try {
    TOperation op(ModeTransaction::Lecture);
    nlohmann::ordered_json banques = nlohmann::ordered_json::array();
    for (const TEnr_Banque& b : LireBanques(op.sql())) {
      banques.push_back({{"id", b.id},
                         {"societe", ValeurTexteJSON(b.sSociete)},
                         {"code", ValeurTexteJSON(b.sCode)},
                         {"bic", ValeurTexteJSON(b.sBic)}});
    }
    TResultatWeb r;
    r.charge["banques"] = std::move(banques);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Banque_Lister: ") + MessageErreurSql(e));
    // Only the error code is set; the payload stays an empty object, and banks already collected
    // are dropped.
    return {SQL};
  }
}

TResultatWeb Banque_Ajouter(TServeurWeb& web, const ParametresWeb& p) {
  constexpr const char* LOG = "ServeurWeb.Banque_Ajouter";
  TEnr_Banque banque;
  banque.sSociete = Cle(p, "societe", 100, LOG);
  banque.sCode = Cle(p, "code", 5, LOG);
  banque.sBic = Cle(p, "bic", 11, LOG);
  const std::string pays = Cle(p, "codePays", 3, LOG, "FR");
  // Absent, unreadable and empty values all arrive here as an empty text. The country is not
  // tested because it has a default.
  if (banque.sSociete.empty() || banque.sCode.empty() || banque.sBic.empty()) return {INVALID_ID};
  // A BIC has 8 characters, or 11 with its branch code. Cle has already limited it to 11, so this
  // refuses lengths under 8 and those of 9 and 10.
  if (NombreCaracteres(banque.sBic) != 8 && NombreCaracteres(banque.sBic) != 11) return {INVALID_PARAMETER};
  try {
    TOperation op(ModeTransaction::Ecriture);
    // Nothing has been written at this point, so returning without Valider loses nothing.
    if (const auto connue = TrouverBanque(op.sql(), banque.sCode, banque.sBic)) return Identifiant(*connue);
    const std::int64_t id = GetIDGenerique(op.sql());
    InsererBanque(op.sql(), id, banque, pays, web.CodeCentre());
    // Validated before the identifier is returned: if this throws, the answer is SQL and no
    // identifier is given out.
    op.Valider();
    return Identifiant(id);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return {SQL};
  }
}

TResultatWeb Ville_Ajouter(TServeurWeb& web, const ParametresWeb& p) {
  constexpr const char* LOG = "ServeurWeb.Ville_Ajouter";
  const std::string nom = Cle(p, "ville", 50, LOG);
  const std::string codePostal = Cle(p, "codePostal", 10, LOG);
  const std::string pays = Cle(p, "pays", 30, LOG, "FRANCE");
  if (nom.empty() || codePostal.empty()) return {INVALID_ID};
  try {
    TOperation op(ModeTransaction::Ecriture);
    // The search uses the same normalised name and postcode as the insertion, so requests
    // differing only in the case of a to z find the same city. The country takes no part in it.
    if (const auto connue = TrouverVille(op.sql(), nom, codePostal)) return Identifiant(*connue);
    const std::int64_t id = GetIDGenerique(op.sql());
    InsererVille(op.sql(), id, nom, codePostal, pays, web.CodeCentre());
    op.Valider();
    return Identifiant(id);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
