/*
 * Runs the queries behind the web configuration and copies their columns into the records the
 * caller works with. The two lookups of a SERVEUR_WEB row share one column list and one
 * conversion, so they fill the same fields and differ only in their WHERE clause. The id found
 * there then selects the logo and the pages, while the payment mode and the opening hours go by
 * centre code. Nothing is caught or committed here: both are left to the caller that owns the
 * session.
 */
#include "webspace/web_configuration_data.hpp"

#include "base/json_helpers.hpp"
#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

// Holds everything from the columns to the join, and ends with a space so that a WHERE clause can
// follow directly. The inner join drops a row whose creation centre does not exist. The logo is
// reduced to a 0 or 1 flag, so that finding the row does not load the picture. A column added here
// must also be read in ServeurWebDepuisLigne.
constexpr const char* COLONNES_SERVEUR_WEB =
    "CTR_DOUBLON, CTR_PLG_CLIENT_ACTIF, CTR_PLG_CONFIRMATION_EMAIL, CTR_PLG_CONFIRMATION_SMS, "
    "CTR_SAISIE, SWEB_IDEMP, SWEB_ID, SWEB_AUTORISER_CLIENT, SWEB_AUTORISER_PROSPECT, "
    "SWEB_AUTORISER_NOUVEAU, SWEB_RESERVATION_HORAIRE, SWEB_CLE_AUTORISATION, "
    "IIF(SWEB_LOGO IS NULL, 0, 1) AS LOGO_PRESENT, SWEB_LOGO_FORMAT, SWEB_TOKEN_VENTE, "
    "SWEB_TOKEN_ACTIVATION, SWEB_TOKEN_REVOCATION, SWEB_PASSAGE_ACTIF, SWEB_PASSAGE_BLUETOOTH, "
    "SWEB_PASSAGE_QRCODE, SWEB_PASSAGE_NUMERO_PORTE, SWEB_MULTI_ETABLISSEMENT, "
    "SWEB_CONDITION_VENTE, SWEB_MESSAGE_PARRAINAGE FROM SERVEUR_WEB INNER JOIN CENTRE ON "
    "(CTR_ID = SWEB_CREATION_IDCTR) ";

// Shared by the centre's query and its fallback, so both rows can be read by the same code below.
constexpr const char* COLONNES_MODE =
    "MOD_ID, MOD_LIGNE_SITE, MOD_LIGNE_RANG, MOD_LIGNE_CLE, MOD_LIGNE_REEL, MOD_LIGNE_HMAC, "
    "MOD_LIGNE_ACTIVITE, MOD_LIGNE_DEVISE FROM MODE_PAIEMENT ";

std::string Trim(const std::string& texte) { return std::string(Rogner(texte)); }

// Columns are fetched by name, so their order in the list is free but each name must appear there.
// A missing SWEB_ID is read as -1, the value the configuration treats as no row at all.
TEnr_LigneServeurWeb ServeurWebDepuisLigne(const soci::row& r) {
  TEnr_LigneServeurWeb l;
  TEnr_CentreServeurweb& c = l.centre;
  c.iDoublon = Entier32Colonne(r, "CTR_DOUBLON");
  c.iSaisie = Entier32Colonne(r, "CTR_SAISIE");
  c.Planning_Client_Actif = BooleenColonne(r, "CTR_PLG_CLIENT_ACTIF");
  c.Planning_Confirmation_Email = BooleenColonne(r, "CTR_PLG_CONFIRMATION_EMAIL");
  c.Planning_Confirmation_SMS = BooleenColonne(r, "CTR_PLG_CONFIRMATION_SMS");
  c.idEMP = EntierColonne(r, "SWEB_IDEMP");
  c.idServeurWEB = EntierColonne(r, "SWEB_ID", -1);
  c.bReservationClient = BooleenColonne(r, "SWEB_AUTORISER_CLIENT");
  c.bReservationPropect = BooleenColonne(r, "SWEB_AUTORISER_PROSPECT");
  c.bReservationInternet = BooleenColonne(r, "SWEB_AUTORISER_NOUVEAU");
  c.bReservationHoraire = BooleenColonne(r, "SWEB_RESERVATION_HORAIRE");
  c.sJSON_Cle = Trim(TexteColonne(r, "SWEB_CLE_AUTORISATION"));
  c.Token_Vente = BooleenColonne(r, "SWEB_TOKEN_VENTE");
  c.Token_Activation = BooleenColonne(r, "SWEB_TOKEN_ACTIVATION");
  c.Token_Revocation = BooleenColonne(r, "SWEB_TOKEN_REVOCATION");
  c.Passage_Actif = BooleenColonne(r, "SWEB_PASSAGE_ACTIF");
  c.Passage_BlueTooth = BooleenColonne(r, "SWEB_PASSAGE_BLUETOOTH");
  c.Passage_QRCode = BooleenColonne(r, "SWEB_PASSAGE_QRCODE");
  c.Passage_NumeroPorte = BooleenColonne(r, "SWEB_PASSAGE_NUMERO_PORTE");
  c.PlanningMultiSite = BooleenColonne(r, "SWEB_MULTI_ETABLISSEMENT");
  c.sFichierCondition = TexteColonne(r, "SWEB_CONDITION_VENTE");
  c.sMessageParrainage = TexteColonne(r, "SWEB_MESSAGE_PARRAINAGE");
  l.bLogo = EntierColonne(r, "LOGO_PRESENT") == 1;
  l.iFormatLogo = EntierColonne(r, "SWEB_LOGO_FORMAT");
  return l;
}

}  // namespace

std::optional<TEnr_LigneServeurWeb> LireServeurWebParAdresse(soci::session& sql, const std::string& ip,
                                                             const std::string& nom) {
  if (ip.empty() && nom.empty()) return std::nullopt;
  // The flags are bound as numbers so that one statement serves every case: with an empty address
  // and the name "PC1", avecIp is 0 and only the name's half of the OR can match.
  const int avecIp = ip.empty() ? 0 : 1;
  const int avecNom = nom.empty() ? 0 : 1;
  soci::row r;
  sql << "SELECT FIRST 1 " << COLONNES_SERVEUR_WEB
      << "WHERE (SWEB_ADRESSE_IP IS NOT NULL) AND ("
         "((:avecIp = 1) AND (POSITION(CAST(:ip AS VARCHAR(250)), SWEB_ADRESSE_IP) > 0)) OR "
         "((:avecNom = 1) AND (POSITION(CAST(:nom AS VARCHAR(250)), SWEB_ADRESSE_IP) > 0)))",
      soci::use(avecIp, "avecIp"), soci::use(ip, "ip"), soci::use(avecNom, "avecNom"),
      soci::use(nom, "nom"), soci::into(r);
  // Tested before the conversion, since the row holds no columns to read when nothing matched.
  if (!sql.got_data()) return std::nullopt;
  return ServeurWebDepuisLigne(r);
}

std::optional<TEnr_LigneServeurWeb> LireServeurWebDuCentre(soci::session& sql, std::int32_t codeCentre) {
  const int code = codeCentre;
  soci::row r;
  sql << "SELECT FIRST 1 " << COLONNES_SERVEUR_WEB << "WHERE CTR_ID = :centre",
      soci::use(code, "centre"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return ServeurWebDepuisLigne(r);
}

// Built from the same pieces as the query of LireServeurWebDuCentre, with the code written in
// place of the parameter so that the logged text can be run by hand. A change to that query must
// be repeated here.
std::string TexteServeurWebDuCentre(std::int32_t codeCentre) {
  return std::string("SELECT FIRST 1 ") + COLONNES_SERVEUR_WEB + "WHERE CTR_ID = " +
         std::to_string(codeCentre);
}

ChampImage LireLogoServeurWeb(soci::session& sql, std::int64_t idServeurWeb) {
  soci::blob logo(sql);
  // SOCI throws when it fetches a NULL without an indicator; with one, the NULL is passed on to
  // LireBlob.
  soci::indicator indicateur = soci::i_ok;
  // std::int64_t is a long on 64-bit Linux; the copy binds a long long on every platform.
  const long long id = idServeurWeb;
  sql << "SELECT SWEB_LOGO FROM SERVEUR_WEB WHERE SWEB_ID = :id", soci::use(id, "id"),
      soci::into(logo, indicateur);
  if (!sql.got_data()) return std::nullopt;
  return LireBlob(logo, indicateur);
}

bool LireModePaiementCarte(soci::session& sql, std::int32_t codeCentre, TEnr_CentreServeurweb& c) {
  const int code = codeCentre;
  soci::row r;
  // The centre's own mode wins, and the second query runs only when there is none. The record is
  // not touched before one of them gives a row, so on false the caller's defaults stand.
  sql << "SELECT " << COLONNES_MODE << "WHERE (MOD_TYPE = 8) AND (MOD_IDCTR = :centre)",
      soci::use(code, "centre"), soci::into(r);
  if (!sql.got_data()) {
    sql << "SELECT FIRST 1 " << COLONNES_MODE << "WHERE (MOD_TYPE = 8)", soci::into(r);
    if (!sql.got_data()) return false;
  }
  c.idMode = EntierColonne(r, "MOD_ID", -1);
  c.Paybox_Site = TexteColonne(r, "MOD_LIGNE_SITE");
  c.Paybox_Rang = TexteColonne(r, "MOD_LIGNE_RANG");
  c.Paybox_Cle = TexteColonne(r, "MOD_LIGNE_CLE");
  c.Paybox_HMAC = Trim(TexteColonne(r, "MOD_LIGNE_HMAC"));
  c.Paybox_Activite = TexteColonne(r, "MOD_LIGNE_ACTIVITE");
  c.Paybox_Devise = TexteColonne(r, "MOD_LIGNE_DEVISE");
  c.bProduction = BooleenColonne(r, "MOD_LIGNE_REEL");
  return true;
}

void LirePagesServeurWeb(soci::session& sql, std::int64_t idServeurWeb, TPagesServeurWeb& pages) {
  const long long id = idServeurWeb;
  // Page numbers start at 0, so the last valid one is the table's size less one: 17 for a table of
  // 18.
  const int derniere = NOMBRE_PAGES_SERVEUR_WEB - 1;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT SWPA_IDPAGE, SWPA_OPTION1, SWPA_OPTION2, SWPA_OPTION3, SWPA_OPTION4, "
                      "SWPA_OPTION5, SWPA_OPTION6, SWPA_OPTION7, SWPA_OPTION8, SWPA_OPTION9, "
                      "SWPA_OPTION10, SWPA_PUBLICITE, SWPA_CONNEXION FROM SERVEUR_WEB_PAGE WHERE "
                      "(SWPA_IDSWEB = :id) AND (SWPA_IDPAGE BETWEEN 0 AND :derniere)",
       soci::use(id, "id"), soci::use(derniere, "derniere"));
  for (const soci::row& r : lignes) {
    const auto numero = EntierColonne(r, "SWPA_IDPAGE", -1);
    // Repeats the query's bounds in the code, because the number becomes an array index just
    // below.
    if (numero < 0 || numero >= NOMBRE_PAGES_SERVEUR_WEB) continue;
    TEnr_PageServeurWeb& page = pages[static_cast<std::size_t>(numero)];
    // Index 0 reads SWPA_OPTION1 and index 9 SWPA_OPTION10; a larger Option array would need its
    // columns added to the query.
    for (std::size_t i = 0; i < page.Option.size(); ++i) {
      page.Option[i] = BooleenColonne(r, "SWPA_OPTION" + std::to_string(i + 1));
    }
    page.bPublicite = BooleenColonne(r, "SWPA_PUBLICITE");
    page.bConnexion = BooleenColonne(r, "SWPA_CONNEXION");
    // The presence of a row is what makes a page active; no column says so.
    page.bActive = true;
  }
}

std::optional<TEnr_HoraireCentre> LireHoraireCentre(soci::session& sql, std::int32_t codeCentre) {
  const int code = codeCentre;
  soci::row r;
  // An aggregate without GROUP BY gives one row even when the centre has no hours, with NULL in
  // both columns. The two values are independent: 9:00 to 12:00 and 14:00 to 21:30 give 9:00 and
  // 21:30.
  sql << "SELECT MIN(CHO_DEBUT) AS DEBUT, MAX(CHO_FIN) AS FIN FROM CENTRE_HORAIRE WHERE "
         "CHO_IDCTR = :centre",
      soci::use(code, "centre"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_HoraireCentre h;
  auto heure = [&](const std::string& nom) -> std::tm {
    // Reading a NULL as a date would throw, so an empty column becomes a zeroed time, which is
    // midnight.
    if (r.get_indicator(nom) == soci::i_null) return std::tm{};
    return r.get<std::tm>(nom);
  };
  h.debut = heure("DEBUT");
  h.fin = heure("FIN");
  return h;
}

}  // namespace valdrix
