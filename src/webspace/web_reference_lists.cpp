/*
 * Answers the web space's list requests by reading rows through the Lire... functions and turning
 * each row into a JSON object. Lire owns the transaction, the payload key and the error answer,
 * and a command gives it a callback that only builds the array; ListerVilles does the same work
 * inline. The numbered lists share ListerReference, which finds its key and source in LISTES. No
 * state is kept between calls, so a request sees what the database holds at that moment.
 */
#include "webspace/web_reference_lists.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_reference_lists_data.hpp"
#include "webspace/web_server.hpp"

#include <functional>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// Every list command reads in one read-only transaction; a database error is answered 5 and
// logged under the command's name.
TResultatWeb Lire(const char* nomLog, const char* cle, const std::function<ordered_json(soci::session&)>& lire) {
  try {
    TOperation op(ModeTransaction::Lecture);
    TResultatWeb r;
    // The callback copies the rows into JSON while the transaction is open, so nothing in the
    // answer depends on `op` once it is gone. Nothing was written, so there is no call to Valider.
    r.charge[cle] = lire(op.sql());
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ServeurWeb.") + nomLog + ": " + MessageErreurSql(e));
    // A new answer is built here, so a list that failed halfway is dropped and not sent in part.
    return {SQL};
  }
}

ordered_json Libelles(const std::vector<TEnr_Libelle>& liste) {
  // Starting from array() makes an empty list go out as [] where a default JSON value would be
  // null.
  ordered_json lignes = ordered_json::array();
  for (const TEnr_Libelle& l : liste) {
    lignes.push_back({{"id", l.id}, {"libelle", ValeurTexteJSON(l.Libelle)}, {"utilisable", l.bUtilisable}});
  }
  return lignes;
}

// Turns the "do not use" flag round into `utilisable`: a value flagged as not to be used is still
// listed, with `utilisable` false, so a record that holds it can show its label. The default flag
// is not passed on.
ordered_json ParametresClub(soci::session& sql, std::int64_t idListe) {
  std::vector<TEnr_Libelle> liste;
  for (const TEnr_Parametre& p : LireParametres(sql, idListe)) liste.push_back({p.id, p.Libelle, !p.bNePasUtiliser});
  return Libelles(liste);
}

// Staff who have left stay in the list with `utilisable` false.
ordered_json Employes(soci::session& sql) {
  ordered_json lignes = ordered_json::array();
  for (const TEnr_Employe& e : LireEmployes(sql)) {
    lignes.push_back({{"id", e.id},
                      {"nom", ValeurTexteJSON(e.Nom)},
                      {"prenom", ValeurTexteJSON(e.Prenom)},
                      {"utilisable", !e.bParti}});
  }
  return lignes;
}

// The reference lists by number: the payload key, and the club parameter list (0: a table of
// its own).
struct TListeReference {
  int numero;
  const char* cle;
  std::int64_t idListe;
};

// 20102, for example, answers under "profession" with the values of parameter list 5. A row with
// list 0 also needs its own case in ListerReference, or the default case would query parameter
// list 0. 20103 is absent because ListerVilles serves it.
constexpr TListeReference LISTES[]{
    {20101, "civilite", 0},     {20102, "profession", 5},   {20104, "situation", 6},
    {20105, "employe", 0},      {20106, "groupeClient", 2}, {20107, "niveau", 0},
    {20108, "typeProspect", 7}, {20109, "moyen", 4},        {20110, "endroit", 1},
    {20111, "motivation", 3},   {20112, "critere1", 8},     {20113, "critere2", 9},
    {20114, "critere3", 10},    {20115, "critere4", 11},    {20116, "critere5", 12},
};

}  // namespace

TResultatWeb ListerReference(int numero) {
  for (const TListeReference& l : LISTES) {
    if (l.numero != numero) continue;
    // Capturing by reference is sound because Lire runs the callback before it returns.
    return Lire("Lister_ParametreClient", l.cle, [&](soci::session& sql) -> ordered_json {
      switch (numero) {
        case 20101: return Libelles(LireCivilites(sql));
        case 20105: return Employes(sql);
        case 20107: return Libelles(LireNiveaux(sql));
        default: return ParametresClub(sql, l.idListe);
      }
    });
  }
  // A number outside the table, such as 20103, ends here without a transaction being opened.
  return {API_FUNCTION_NOT_FOUND};
}

TResultatWeb ListerTVA(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return Lire("ListerTVA", "tva", [](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    // LireTauxTva returns only the rates in use, so the rows carry no `utilisable` flag.
    for (const TEnr_Tva& t : LireTauxTva(sql)) {
      lignes.push_back({{"id", t.id},
                        {"libelle", ValeurTexteJSON(t.Libelle)},
                        {"taux", MontantJSON(t.Taux)},
                        {"lettre", ValeurTexteJSON(t.Lettre)}});
    }
    return lignes;
  });
}

TResultatWeb ListerModePaiement(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return Lire("ListerModePaiement", "mode", [](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    for (const TEnr_ModePaiement& m : LireModesPaiement(sql)) {
      // `type` is sent as the stored number and `rib` as a boolean.
      lignes.push_back({{"id", m.id}, {"libelle", ValeurTexteJSON(m.Libelle)}, {"type", m.Type}, {"rib", m.bRib}});
    }
    return lignes;
  });
}

TResultatWeb ListerCategoriePoint(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return Lire("ListerCategoriePoint", "point", [](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    for (const TEnr_Libelle& c : LireCategoriesPoint(sql)) {
      // Libelles is not used here because it would add `utilisable`, which is true for every row
      // this query returns.
      lignes.push_back({{"id", c.id}, {"libelle", ValeurTexteJSON(c.Libelle)}});
    }
    return lignes;
  });
}

TResultatWeb ListerParametreListe(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return Lire("ListerParametreListe", "data", [](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    for (const TEnr_ListeParametres& l : LireListesParametres(sql)) {
      lignes.push_back({{"id", l.id},
                        {"label", ValeurTexteJSON(l.Libelle)},
                        {"mandatory", l.bObligatoire},
                        {"unique", l.bUnique},
                        {"addData", l.bAjout},
                        {"updateRight", l.bDroit}});
    }
    return lignes;
  });
}

TResultatWeb ListerParametre(TServeurWeb& /*web*/, const ParametresWeb& p) {
  std::optional<std::int64_t> liste;
  // An unreadable `id` throws and a missing one leaves the optional empty; both are answered
  // INVALID_ID before the database is touched.
  try {
    liste = p.EntierStrict("id");
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (!liste) return {INVALID_ID};
  return Lire("ListerParametre", "data", [&](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    // A list number that no value belongs to is not an error: the answer is an empty array.
    for (const TEnr_Parametre& v : LireParametres(sql, *liste)) {
      lignes.push_back({{"id", v.id},
                        {"label", ValeurTexteJSON(v.Libelle)},
                        {"default", v.bDefaut},
                        {"doNotUse", v.bNePasUtiliser}});
    }
    return lignes;
  });
}

TResultatWeb ListerParametreClient(TServeurWeb& web, const ParametresWeb& /*p*/) {
  // The person comes from the session's client and not from the request, which is why the
  // parameters are unused.
  const std::int64_t client = web.unClient.idClient;
  return Lire("ListerParametreClient", "data", [&](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    for (const TEnr_ParametrePersonne& v : LireParametresPersonne(sql, client)) {
      // `id` is the link between person and value, `idParameter` the value itself, so the two must
      // not be swapped.
      lignes.push_back({{"id", v.id},
                        {"idParameter", v.idParametre},
                        {"idList", v.idListe},
                        {"label", ValeurTexteJSON(v.Libelle)}});
    }
    return lignes;
  });
}

TResultatWeb ListeEtablissement(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return Lire("ListeEtablissement", "etablissements", [](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    for (const TEnr_Libelle& c : LireEtablissements(sql)) {
      // The centre's identifier goes out as `code` and its label as `nom`, unlike the other label
      // lists.
      lignes.push_back({{"code", c.id}, {"nom", ValeurTexteJSON(c.Libelle)}});
    }
    return lignes;
  });
}

TResultatWeb ListerVilles(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  try {
    TOperation op(ModeTransaction::Lecture);
    nlohmann::ordered_json villes = nlohmann::ordered_json::array();
    for (const TEnr_Ville& v : LireVilles(op.sql())) {
      villes.push_back({{"id", v.id},
                        {"codePostal", ValeurTexteJSON(v.CodePostal)},
                        {"libelle", ValeurTexteJSON(v.Nom)},
                        {"pays", ValeurTexteJSON(v.Pays)}});
    }
    TResultatWeb r;
    // Moving the array avoids copying the whole list of cities into the answer.
    r.charge["ville"] = std::move(villes);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.Lister_ParametreClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
