/*
 * Holds the queries behind code recovery and the e-mail presence test. A requester is found by
 * e-mail in CLIENTS or INTERNET_CLIENTS and comes back as one record, whose bInternet flag later
 * picks the table the token is written to. Callers pass the address already in capitals, since
 * only the column is upper-cased in the comparison. Transactions are the caller's: nothing is
 * committed here, and database errors pass through.
 */
#include "webspace/web_login_data.hpp"

#include "db/row_reader.hpp"
#include "webspace/web_members.hpp"

#include <soci/soci.h>

namespace valdrix {

std::optional<TEnr_DemandeurCode> LireDemandeurClient(soci::session& sql,
                                                      const std::string& emailMajuscules) {
  soci::row r;
  sql << "SELECT FIRST 1 " << ColonnesClient()
      << ", CLI_RESERVATION, CLI_RECOVER_HASH, CLI_RECOVER_EXPIRATION FROM CLIENTS WHERE "
         "(UPPER(CLI_EMAIL) = :email)",
      soci::use(emailMajuscules, "email"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_DemandeurCode d;
  d.client = ClientDepuisLigne(r);
  d.sCode = TexteColonne(r, "CLI_RESERVATION");
  d.sJeton = TexteColonne(r, "CLI_RECOVER_HASH");
  d.dtExpiration = DateColonne(r, "CLI_RECOVER_EXPIRATION");
  return d;
}

// With bColonnesJeton false the token columns stay out of the SELECT, because naming an absent
// column would fail the whole statement. The record keeps the flag, which tells the caller not to
// store a token either.
std::optional<TEnr_DemandeurCode> LireDemandeurInternet(soci::session& sql,
                                                        const std::string& emailMajuscules,
                                                        bool bColonnesJeton) {
  soci::row r;
  sql << "SELECT FIRST 1 " << COLONNES_CLIENT_INTERNET << ", ICLI_RESERVATION"
      << (bColonnesJeton ? ", ICLI_RECOVER_EXPIRATION, ICLI_RECOVER_HASH" : "")
      << " FROM INTERNET_CLIENTS WHERE (UPPER(ICLI_EMAIL) = :email)",
      soci::use(emailMajuscules, "email"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_DemandeurCode d;
  d.client = ClientInternetDepuisLigne(r);
  d.bInternet = true;
  d.bColonnesJeton = bColonnesJeton;
  d.sCode = TexteColonne(r, "ICLI_RESERVATION");
  if (bColonnesJeton) {
    d.sJeton = TexteColonne(r, "ICLI_RECOVER_HASH");
    d.dtExpiration = DateColonne(r, "ICLI_RECOVER_EXPIRATION");
  }
  return d;
}

// The stored expiry comes from the database's clock, not from d.dtExpiration: a token written at
// 10:15 there expires at 12:15.
void EnregistrerJeton(soci::session& sql, const TEnr_DemandeurCode& d) {
  const long long id = d.client.idClient;
  sql << (d.bInternet ? "UPDATE INTERNET_CLIENTS SET ICLI_RECOVER_HASH = :jeton, "
                        "ICLI_RECOVER_EXPIRATION = DATEADD(HOUR, 2, CURRENT_TIMESTAMP) WHERE "
                        "ICLI_ID = :id"
                      : "UPDATE CLIENTS SET CLI_RECOVER_HASH = :jeton, CLI_RECOVER_EXPIRATION = "
                        "DATEADD(HOUR, 2, CURRENT_TIMESTAMP) WHERE CLI_ID = :id"),
      soci::use(d.sJeton, "jeton"), soci::use(id, "id");
}

TEnr_ModeleEmail LireModeleRecuperation(soci::session& sql) {
  soci::blob corps(sql);
  soci::indicator indCorps = soci::i_null;
  std::string sujet;
  std::string copie;
  soci::indicator indSujet = soci::i_null;
  soci::indicator indCopie = soci::i_null;
  sql << "SELECT FIRST 1 DOC_EMAIL, DOC_SUJET, DOC_COPIE FROM DOCUMENT WHERE (DOC_TYPE = 18) "
         "AND (DOC_DEFAUT = -1)",
      soci::into(corps, indCorps), soci::into(sujet, indSujet), soci::into(copie, indCopie);
  TEnr_ModeleEmail m;
  // No default template ends like a NULL body, with an empty sMessage, on which DemandeDeCode
  // refuses the request.
  if (!sql.got_data()) return m;
  m.sMessage = LireBlob(corps, indCorps).value_or("");
  // A NULL subject is left out, and the caller composes one when the subject is blank.
  if (indSujet != soci::i_null) m.sSujet = sujet;
  return m;
}

// Looks at CLIENTS alone, so an address known only in INTERNET_CLIENTS counts as absent.
bool EmailClientPresent(soci::session& sql, const std::string& emailMajuscules) {
  soci::row r;
  sql << "SELECT FIRST 1 CLI_ID FROM CLIENTS WHERE UPPER(CLI_EMAIL) = :email",
      soci::use(emailMajuscules, "email"), soci::into(r);
  return sql.got_data();
}

}  // namespace valdrix
