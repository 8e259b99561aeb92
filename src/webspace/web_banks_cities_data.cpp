/*
 * Reads the banks, and looks up or inserts banks and cities, with plain SQL on the session it is
 * given. The inserts do not check for an existing row, so a caller that wants no duplicate calls
 * the matching lookup first. Ids come from the caller, and nothing here commits.
 */
#include "webspace/web_banks_cities_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {

std::vector<TEnr_Banque> LireBanques(soci::session& sql) {
  std::vector<TEnr_Banque> banques;
  soci::rowset<soci::row> lignes =
      sql.prepare << "SELECT BANQ_ID, BANQ_SOCIETE, BANQ_BANQUE, BANQ_BIC FROM BANQUE ORDER BY BANQ_SOCIETE";
  for (const soci::row& r : lignes) {
    banques.push_back(TEnr_Banque{EntierColonne(r, "BANQ_ID"), TexteColonne(r, "BANQ_SOCIETE"),
                                  TexteColonne(r, "BANQ_BANQUE"), TexteColonne(r, "BANQ_BIC")});
  }
  return banques;
}

std::optional<std::int64_t> TrouverBanque(soci::session& sql, const std::string& code, const std::string& bic) {
  // Stays 0 when no row matches, which is why got_data() decides the answer and not the id.
  long long id = 0;
  // Should several rows share a code and a BIC, the lowest id wins: ids 7 and 12 give 7.
  sql << "SELECT FIRST 1 BANQ_ID FROM BANQUE WHERE BANQ_BANQUE = :code AND BANQ_BIC = :bic ORDER BY BANQ_ID",
      soci::use(code, "code"), soci::use(bic, "bic"), soci::into(id);
  if (!sql.got_data()) return std::nullopt;
  return id;
}

void InsererBanque(soci::session& sql, std::int64_t id, const TEnr_Banque& banque, const std::string& codePays,
                   std::int32_t codeCentre) {
  // A named local, because soci::use keeps a reference to what it binds and the value must live
  // until the statement has run.
  const long long idBanque = id;
  const int centre = codeCentre;
  sql << "INSERT INTO BANQUE (BANQ_ID, BANQ_SOCIETE, BANQ_BANQUE, BANQ_BIC, BANQ_CODE_PAYS, BANQ_CREATION_IDCTR) "
         "VALUES (:id, :societe, :code, :bic, :pays, :centre)",
      soci::use(idBanque, "id"), soci::use(banque.sSociete, "societe"), soci::use(banque.sCode, "code"),
      soci::use(banque.sBic, "bic"), soci::use(codePays, "pays"), soci::use(centre, "centre");
}

std::optional<std::int64_t> TrouverVille(soci::session& sql, const std::string& nom, const std::string& codePostal) {
  long long id = 0;
  // The country is not part of the match, so the same name and postal code in two countries count
  // as one city.
  sql << "SELECT FIRST 1 VIL_ID FROM VILLE WHERE VIL_NOM = :nom AND VIL_CP = :cp ORDER BY VIL_ID",
      soci::use(nom, "nom"), soci::use(codePostal, "cp"), soci::into(id);
  if (!sql.got_data()) return std::nullopt;
  return id;
}

void InsererVille(soci::session& sql, std::int64_t id, const std::string& nom, const std::string& codePostal,
                  const std::string& pays, std::int32_t codeCentre) {
  const long long idVille = id;
  const int centre = codeCentre;
  sql << "INSERT INTO VILLE (VIL_ID, VIL_CP, VIL_NOM, VIL_PAYS, VIL_CREATION_IDCTR) "
         "VALUES (:id, :cp, :nom, :pays, :centre)",
      soci::use(idVille, "id"), soci::use(codePostal, "cp"), soci::use(nom, "nom"), soci::use(pays, "pays"),
      soci::use(centre, "centre");
}

}  // namespace valdrix
