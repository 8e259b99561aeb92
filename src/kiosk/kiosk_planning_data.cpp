/*
 * Runs the SQL behind the kiosk's class bookings and turns rows into plain structs. The class
 * queries are assembled from two shared fragments, a select list and a free-place test, so the
 * counts shown and the filter applied rest on the same subquery. Nothing is kept between calls and
 * nothing is committed here: the caller's session and transaction carry all the state. A booking
 * needs the class times, the member's availability, the places left and the rules read first,
 * because the insert checks none of them. Database flags are -1 for true and 0 for false.
 */
#include "kiosk/kiosk_planning_data.hpp"

#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {

namespace {

// Places of a class off the waiting list (-1 on it), for the statements' select lists.
std::string PlacesReservees(const char* attente) {
  // The text is a scalar subquery tied to the outer statement's PLAN_ID, so it only works where
  // PLANNING is in the FROM clause. SUM over no rows is NULL, and COALESCE makes it 0, so a class
  // nobody booked still passes a comparison with its capacity. With live rows of 2 and 1 places at
  // PDEC_ATTENTE 0 and one of 4 at -1, "0" gives 3 and "-1" gives 4. The argument is pasted into
  // the SQL, so pass literals only.
  return std::string("COALESCE((SELECT SUM(PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT WHERE (PDEC_IDPLAN = PLAN_ID) "
                     "AND (PDEC_ANNULATION_DATE IS NULL) AND (PDEC_ATTENTE = ") +
         attente + ")),0)";
}

// A class's columns and tables, after "SELECT" or "SELECT FIRST 1".
const std::string CRENEAU_COLONNES =
    " PLAN_ID, PTAC_LIBELLE, PLAN_DEBUT, PLAN_PLACE, PLAN_FIN, " + PlacesReservees("0") +
    " AS OCCUPEE, " + PlacesReservees("-1") +
    " AS ATTENTE, PLIE_LIBELLE FROM PLANNING INNER JOIN PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) "
    "INNER JOIN PLANNING_LIEU ON (PLIE_ID = PLAN_IDPLIE) ";

// The suggestion's part: a class with a free place off the waiting list.
const std::string PLACE_LIBRE = "(" + PlacesReservees("0") + " < PLAN_PLACE)";

// Reads by column name, so the names here must stay those of CRENEAU_COLONNES, aliases OCCUPEE and
// ATTENTE included. Renaming one in the SQL means renaming it here.
TEnr_CreneauBorne CreneauDepuisLigne(const soci::row& r) {
  TEnr_CreneauBorne c;
  c.ID = EntierColonne(r, "PLAN_ID");
  c.sLibelle = TexteColonne(r, "PTAC_LIBELLE");
  c.debut = DateColonne(r, "PLAN_DEBUT");
  c.fin = DateColonne(r, "PLAN_FIN");
  c.iTotal = EntierColonne(r, "PLAN_PLACE");
  c.iOccupee = EntierColonne(r, "OCCUPEE");
  c.iAttente = EntierColonne(r, "ATTENTE");
  c.sLieu = TexteColonne(r, "PLIE_LIBELLE");
  return c;
}

// The loop returns on its first pass, so at most one row is converted; an empty result skips the
// loop and gives nullopt. The rowset is not const because iterating it fetches from the cursor.
std::optional<TEnr_CreneauBorne> PremierCreneau(soci::rowset<soci::row>& lignes) {
  for (const soci::row& r : lignes) return CreneauDepuisLigne(r);
  return std::nullopt;
}

}  // namespace

// Groups by the first selected column, the start cast to a date, so days without a class give no
// row and are absent from the list. The lower bound is the current instant: a class that began
// earlier today is no longer counted.
std::vector<TEnr_JourPlanning> LireJoursPlanning(soci::session& sql, std::int32_t iCodeCentre, int iJours) {
  // The upper bound is the midnight that closes the last day wanted. With iJours = 7 on the 1st, 8
  // days are added and the bound is the 9th at 00:00, which keeps the whole of the 8th. Without
  // the extra day the 8th would be cut off at its first minute.
  const int jours = iJours + 1;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CAST(PLAN_DEBUT AS DATE) AS JOUR, COUNT(*) AS NOMBRE FROM PLANNING "
                      "WHERE (PLAN_DEBUT BETWEEN CURRENT_TIMESTAMP AND DATEADD(:jours DAY TO CURRENT_DATE)) "
                      "AND (PLAN_CREATION_IDCTR = :centre) AND (PLAN_SUPPRIME = 0) GROUP BY 1 ORDER BY 1",
       soci::use(jours, "jours"), soci::use(iCodeCentre, "centre"));
  std::vector<TEnr_JourPlanning> liste;
  for (const soci::row& r : lignes) liste.push_back({DateColonne(r, "JOUR"), EntierColonne(r, "NOMBRE")});
  return liste;
}

// Filters class by class before grouping, so iNombre counts only the classes that are still open,
// not all those of the period. An activity whose classes are all full, and which takes no waiting
// list, vanishes from the list.
std::vector<TEnr_ActivitePlanning> LireActivitesPlanning(soci::session& sql, const TEnr_PeriodePlanning& periode) {
  // SOCI exchanges dates as std::tm and holds references to the bound variables, so the converted
  // bounds are locals that live until the rows have been read.
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  // The sum does not test PDEC_ATTENTE, so waiting places use up capacity here. With 10 places, 8
  // booked and 2 waiting, 10 < 10 fails and the class is dropped, unless PTAC_GESTION_ATTENTE is
  // -1. The kiosk-only condition has no placeholder, so the same three bindings serve both forms
  // of the text.
  const std::string requete =
      std::string("SELECT PLAN_IDPTAC, PTAC_LIBELLE, COUNT(PLAN_ID) AS NOMBRE FROM PLANNING "
                  "INNER JOIN PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) "
                  "WHERE (PLAN_DEBUT BETWEEN :debut AND :fin) AND (PLAN_SUPPRIME = 0) ") +
      (periode.bActivitesBorne ? "AND (PTAC_BORNE = -1) " : "") +
      "AND (PTAC_ACTIVE = -1) AND (PLAN_CREATION_IDCTR = :centre) AND ((PTAC_GESTION_ATTENTE = -1) OR "
      "(COALESCE((SELECT SUM(PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT WHERE (PDEC_IDPLAN = PLAN_ID) "
      "AND (PDEC_ANNULATION_DATE IS NULL)),0) < PLAN_PLACE)) GROUP BY PLAN_IDPTAC, PTAC_LIBELLE";
  soci::rowset<soci::row> lignes = (sql.prepare << requete, soci::use(debut, "debut"), soci::use(fin, "fin"),
                                    soci::use(periode.iCodeCentre, "centre"));
  std::vector<TEnr_ActivitePlanning> liste;
  for (const soci::row& r : lignes) {
    liste.push_back({EntierColonne(r, "PLAN_IDPTAC"), TexteColonne(r, "PTAC_LIBELLE"), EntierColonne(r, "NOMBRE")});
  }
  return liste;
}

// Counts the member's reservations per activity and keeps the highest count: 5 in one activity and
// 3 in another gives the first. No date is tested, so past classes weigh as much as coming ones.
// On a tie the database picks, since the count is the only sort key.
std::optional<std::int64_t> LireActivitePreferee(soci::session& sql, std::int64_t idClient) {
  // The id is copied to long long, a type SOCI exchanges directly; the local must outlive the
  // statement, which refers to it.
  const long long client = idClient;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST 1 COUNT(PDEC_ID) AS NOMBRE, PLAN_IDPTAC FROM PLANNING_DETAIL_CLIENT "
                      "INNER JOIN PLANNING ON (PDEC_IDPLAN = PLAN_ID) WHERE (PDEC_ANNULATION_DATE IS NULL) "
                      "AND (PDEC_ATTENTE = 0) AND (PDEC_IDCLI = :client) AND (PLAN_SUPPRIME = 0) "
                      "GROUP BY PLAN_IDPTAC ORDER BY 1 DESC",
       soci::use(client, "client"));
  for (const soci::row& r : lignes) return EntierColonne(r, "PLAN_IDPTAC");
  return std::nullopt;
}

// The earliest start wins, then the label in alphabetical order. A reservation on the waiting list
// also rules a class out, since the NOT EXISTS part looks only at the member and the cancellation
// date. An id that matches no member, such as -1, excludes nothing.
std::optional<TEnr_CreneauBorne> LireCreneauSuggere(soci::session& sql, const TEnr_PeriodePlanning& periode,
                                                    std::int64_t idActivite, std::int64_t idClient) {
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  const long long activite = idActivite;
  const long long client = idClient;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST 1" + CRENEAU_COLONNES +
                          "WHERE (PLAN_DEBUT BETWEEN :debut AND :fin) AND (PLAN_IDPTAC = :activite) "
                          "AND (PLAN_SUPPRIME = 0) AND (PLAN_CREATION_IDCTR = :centre) AND " +
                          PLACE_LIBRE +
                          " AND NOT EXISTS(SELECT FIRST 1 1 FROM PLANNING_DETAIL_CLIENT WHERE (PDEC_IDPLAN = PLAN_ID) "
                          "AND (PDEC_ANNULATION_DATE IS NULL) AND (PDEC_IDCLI = :client)) "
                          "ORDER BY PLAN_DEBUT, PTAC_LIBELLE",
       soci::use(debut, "debut"), soci::use(fin, "fin"), soci::use(activite, "activite"),
       soci::use(periode.iCodeCentre, "centre"), soci::use(client, "client"));
  return PremierCreneau(lignes);
}

// Looks forward from now with no end date and for no particular member. Only places off the
// waiting list are weighed: with 10 places, 9 booked and 3 waiting, 9 < 10 holds and the class is
// returned.
std::optional<TEnr_CreneauBorne> LireProchainCreneauCentre(soci::session& sql, std::int32_t iCodeCentre) {
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST 1" + CRENEAU_COLONNES +
                          "WHERE (PLAN_DEBUT > CURRENT_TIMESTAMP) AND (PLAN_CREATION_IDCTR = :centre) "
                          "AND (PLAN_SUPPRIME = 0) AND " +
                          PLACE_LIBRE + " ORDER BY PLAN_DEBUT, PTAC_LIBELLE",
       soci::use(iCodeCentre, "centre"));
  return PremierCreneau(lignes);
}

// Builds one statement from optional parts, then maps each row with CreneauDepuisLigne. The choice
// between one activity and all of them changes both the filter and the way full classes are
// recognised: with 10 places, 9 booked and 1 waiting, and no waiting list managed, the class is
// listed for its activity (9 < 10) but not among all (10 < 10 fails).
std::vector<TEnr_CreneauBorne> LireCreneauxPlanning(soci::session& sql, const TEnr_PeriodePlanning& periode,
                                                    std::int64_t idActivite) {
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  const long long activite = idActivite;
  // For one activity the waiting list does not take places; for all of them it does.
  const std::string requete =
      "SELECT" + CRENEAU_COLONNES + "WHERE (PLAN_DEBUT BETWEEN :debut AND :fin) " +
      (idActivite > 0 ? "AND (PLAN_IDPTAC = :activite) " : "") +
      (periode.bActivitesBorne ? "AND (PTAC_BORNE = -1) " : "") +
      "AND (PTAC_ACTIVE = -1) AND (PLAN_SUPPRIME = 0) AND (PLAN_CREATION_IDCTR = :centre) "
      "AND ((PTAC_GESTION_ATTENTE = -1) OR " +
      (idActivite > 0 ? PLACE_LIBRE
                      : std::string("(COALESCE((SELECT SUM(PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT WHERE "
                                    "(PDEC_IDPLAN = PLAN_ID) AND (PDEC_ANNULATION_DATE IS NULL)),0) < PLAN_PLACE)")) +
      ") ORDER BY PLAN_DEBUT, PTAC_LIBELLE";
  // The :activite placeholder exists in the text only when idActivite is above 0, so the bindings
  // must branch on the same test. A binding without its placeholder, or the reverse, makes the
  // statement fail.
  soci::rowset<soci::row> lignes =
      idActivite > 0 ? (sql.prepare << requete, soci::use(debut, "debut"), soci::use(fin, "fin"),
                        soci::use(activite, "activite"), soci::use(periode.iCodeCentre, "centre"))
                     : (sql.prepare << requete, soci::use(debut, "debut"), soci::use(fin, "fin"),
                        soci::use(periode.iCodeCentre, "centre"));
  std::vector<TEnr_CreneauBorne> liste;
  for (const soci::row& r : lignes) liste.push_back(CreneauDepuisLigne(r));
  return liste;
}

// The stored procedure decides which reservations come back; this query adds the counts and the
// place's name. OCCUPEE includes the waiting list, unlike in CreneauDepuisLigne, so the confirmed
// places are the difference: 12 occupied with 3 waiting means 9 confirmed. The aliases D and R
// keep the subqueries' columns apart from the procedure's columns of the same name.
std::vector<TEnr_ReservationBorne> LireReservationsMembre(soci::session& sql, std::int64_t idClient) {
  const long long client = idClient;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT PDEC_ID, PTAC_LIBELLE, PLAN_DEBUT, PLAN_FIN, PDEC_NOMBRE, PDEC_ATTENTE, PLAN_PLACE, "
                      "COALESCE((SELECT SUM(D.PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT D WHERE (D.PDEC_IDPLAN = R.PLAN_ID) "
                      "AND (D.PDEC_ANNULATION_DATE IS NULL)),0) AS OCCUPEE, "
                      "COALESCE((SELECT SUM(D.PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT D WHERE (D.PDEC_IDPLAN = R.PLAN_ID) "
                      "AND (D.PDEC_ANNULATION_DATE IS NULL) AND (D.PDEC_ATTENTE = -1)),0) AS ATTENTE, "
                      "ANNULATION, ATTENTE_OK, PTAC_ID, PLAN_ID, PLIE_LIBELLE "
                      "FROM INTERNET_CLIENT_RESERVATION(:client) R "
                      "INNER JOIN PLANNING_LIEU ON (PLIE_ID = R.PLAN_IDPLIE) ORDER BY R.PLAN_DEBUT",
       soci::use(client, "client"));
  std::vector<TEnr_ReservationBorne> liste;
  for (const soci::row& r : lignes) {
    TEnr_ReservationBorne v;
    v.ID = EntierColonne(r, "PDEC_ID");
    v.idActivite = EntierColonne(r, "PTAC_ID");
    v.idCreneau = EntierColonne(r, "PLAN_ID");
    v.sLibelle = TexteColonne(r, "PTAC_LIBELLE");
    v.debut = DateColonne(r, "PLAN_DEBUT");
    v.fin = DateColonne(r, "PLAN_FIN");
    v.iNombre = EntierColonne(r, "PDEC_NOMBRE");
    v.bListeAttente = BooleenColonne(r, "PDEC_ATTENTE");
    v.iTotal = EntierColonne(r, "PLAN_PLACE");
    v.iOccupee = EntierColonne(r, "OCCUPEE");
    v.iAttente = EntierColonne(r, "ATTENTE");
    v.bAnnulation = BooleenColonne(r, "ANNULATION");
    v.bDisponible = BooleenColonne(r, "ATTENTE_OK");
    v.sLieu = TexteColonne(r, "PLIE_LIBELLE");
    liste.push_back(std::move(v));
  }
  return liste;
}

// Marks the row instead of deleting it: the place counts skip rows with a PDEC_ANNULATION_DATE, so
// setting it frees the places. Ownership is checked by the WHERE clause itself, with no earlier
// read, so another member's reservation simply matches no row.
bool AnnulerReservationMembre(soci::session& sql, std::int64_t idReservation, std::int64_t idClient,
                              const std::string& sRaison, std::int64_t idEmploye) {
  const long long reservation = idReservation;
  const long long client = idClient;
  const long long employe = idEmploye;
  soci::statement st =
      (sql.prepare << "UPDATE PLANNING_DETAIL_CLIENT SET PDEC_ANNULATION_CLIENT = -1, PDEC_ANNULATION_RAISON = :raison, "
                      "PDEC_ANNULATION_DATE = CURRENT_TIMESTAMP, PDEC_ANNULATION_IDEMP = :employe "
                      "WHERE (PDEC_ID = :reservation) AND (PDEC_IDCLI = :client)",
       soci::use(sRaison, "raison"), soci::use(employe, "employe"), soci::use(reservation, "reservation"),
       soci::use(client, "client"));
  // The statement is kept in a variable because the number of rows changed can only be asked of it
  // after it has run.
  st.execute(true);
  return st.get_affected_rows() > 0;
}

std::optional<std::pair<DateHeure, DateHeure>> LireHorairesCreneau(soci::session& sql, std::int64_t idCreneau) {
  const long long creneau = idCreneau;
  soci::row r;
  sql << "SELECT PLAN_DEBUT, PLAN_FIN FROM PLANNING WHERE PLAN_ID = :creneau", soci::use(creneau, "creneau"),
      soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return std::make_pair(DateColonne(r, "PLAN_DEBUT"), DateColonne(r, "PLAN_FIN"));
}

// Only a RESULTAT of 0 means the member is taken; any other value, or no row at all, counts as
// free.
bool MembreLibre(soci::session& sql, DateHeure debut, DateHeure fin, std::int64_t idClient, std::int64_t idCreneau) {
  const std::tm d = TmDepuisDate(debut);
  const std::tm f = TmDepuisDate(fin);
  const long long client = idClient;
  const long long creneau = idCreneau;
  int resultat = -1;
  sql << "SELECT RESULTAT FROM PLG_CLIENT_LIBRE(:debut, :fin, :client, :creneau, NULL, NULL)",
      soci::use(d, "debut"), soci::use(f, "fin"), soci::use(client, "client"), soci::use(creneau, "creneau"),
      soci::into(resultat);
  return !sql.got_data() || resultat != 0;
}

// Callers must tell nullopt from 0: the first means the procedure returned no row, the second that
// the class exists but is full.
std::optional<std::int64_t> LirePlacesRestantes(soci::session& sql, std::int64_t idCreneau) {
  const long long creneau = idCreneau;
  soci::row r;
  sql << "SELECT RESTANT FROM INTERNET_PLANNING_PLACE(:creneau)", soci::use(creneau, "creneau"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return EntierColonne(r, "RESTANT");
}

std::array<std::int64_t, 5> LireReglesReservation(soci::session& sql, std::int64_t idClient, std::int64_t idCreneau,
                                                   std::int32_t iCodeCentre) {
  const long long client = idClient;
  const long long creneau = idCreneau;
  soci::row r;
  sql << "SELECT TACHE_OK, GROUPE_OK, CENTRE_OK, ACTIF_OK, ACCES_OK "
         "FROM PLG_CLIENT_RESERVATION_ACTIVE(:client, :creneau, :centre, 1)",
      soci::use(client, "client"), soci::use(creneau, "creneau"), soci::use(iCodeCentre, "centre"), soci::into(r);
  // Starting from -1 makes an empty result read as all five rules met; a value other than -1 marks
  // a rule that is not met.
  std::array<std::int64_t, 5> regles{-1, -1, -1, -1, -1};
  if (!sql.got_data()) return regles;
  // The order is part of the contract: position i goes with refusal code 503 + i in the booking
  // codes, so ACTIF_OK at position 3 stands for 506. Reordering these names would report the wrong
  // reason.
  const char* noms[] = {"TACHE_OK", "GROUPE_OK", "CENTRE_OK", "ACTIF_OK", "ACCES_OK"};
  for (std::size_t i = 0; i < regles.size(); ++i) regles[i] = EntierColonne(r, noms[i], -1);
  return regles;
}

// Writes the row as given, without looking at capacity, rules or duplicates, which are the
// caller's to settle first. The key comes from the IDGENERIQUE sequence inside the statement and
// is not handed back.
void InsererReservation(soci::session& sql, const TEnr_NouvelleReservation& r) {
  const long long creneau = r.idCreneau;
  const long long client = r.idClient;
  const long long nombre = r.iNombre;
  const int attente = r.bAttente ? -1 : 0;
  // With i_null SOCI stores NULL whatever the string holds, so a missing mobile is never recorded
  // as an empty text; the e-mail follows the same rule.
  soci::indicator indPortable = r.sPortable.empty() ? soci::i_null : soci::i_ok;
  soci::indicator indEmail = r.sEmail.empty() ? soci::i_null : soci::i_ok;
  sql << "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, "
         "PDEC_PORTABLE, PDEC_ALERTE_SMS, PDEC_EMAIL, PDEC_ALERTE_MAIL, PDEC_ATTENTE, PDEC_CREATION_IDCTR) "
         "VALUES (NEXT VALUE FOR IDGENERIQUE, :creneau, :client, :nom, :nombre, :portable, :sms, :email, :mail, "
         ":attente, :centre)",
      soci::use(creneau, "creneau"), soci::use(client, "client"), soci::use(r.sNomClient, "nom"),
      soci::use(nombre, "nombre"), soci::use(r.sPortable, indPortable, "portable"), soci::use(r.iAlerteSMS, "sms"),
      soci::use(r.sEmail, indEmail, "email"), soci::use(r.iAlerteMail, "mail"), soci::use(attente, "attente"),
      soci::use(r.iCodeCentre, "centre");
}

}  // namespace valdrix
