/*
 * Builds the JSON document describing a client: identity first, then the reservations, then the
 * classes open to booking. Both lists pass through the same Creneau and the same serializer, so
 * their objects carry the same keys, and the bookable ones keep the defaults in the reservation
 * fields. The clock is read once for both lists, so they agree on what has started. When no client
 * row is found the identity is left out, but both queries still run.
 */
#include "planning/access_client.hpp"

#include "base/date_time.hpp"
#include "base/json_helpers.hpp"
#include "base/value_helpers.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"
#include "push/client_information_data.hpp"

#include <soci/soci.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// Both lists count the places taken by live reservations, waiting list included.
constexpr std::string_view OCCUPE =
    "(SELECT SUM(PDEC_NOMBRE) FROM PLANNING_DETAIL_CLIENT WHERE (PDEC_IDPLAN = PLAN_ID) AND "
    "(PDEC_ANNULATION_DATE IS NULL)) AS OCCUPE";

// The member's reservations from ten minutes ago until the end of today, cancelled ones too.
std::string SqlActives() {
  // The occupancy subquery refers to PLAN_ID of the outer query, so the FROM clause must supply
  // that column. CURRENT_DATE + 1 is tomorrow at midnight: a class from 23:00 to 00:30 is left
  // out.
  return std::string("SELECT PLAN_ID, PDEC_ID, PLAN_DEBUT, PLAN_FIN, PTAC_LIBELLE, PLAN_PLACE, "
                     "PDEC_NOMBRE, ANNULATION, PDEC_ATTENTE, ") +
         std::string(OCCUPE) +
         ", PTAC_COULEUR FROM INTERNET_CLIENT_RESERVATION1(:client, "
         "DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP)) WHERE PLAN_FIN < CURRENT_DATE + 1";
}

// The classes the member may book that start between ten minutes ago and two hours from now:
// a member late by a few minutes may still join.
std::string SqlDisponibles() {
  // BETWEEN includes both bounds: at 10:00 it keeps starts from 09:50 to 12:00.
  return std::string("SELECT PLAN_ID, PLAN_DEBUT, PLAN_FIN, PTAC_LIBELLE, PLAN_PLACE, ") +
         std::string(OCCUPE) +
         ", PTAC_COULEUR FROM PLANNING INNER JOIN PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) "
         "WHERE PLAN_DEBUT BETWEEN DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP) "
         "AND DATEADD(2 HOUR TO CURRENT_TIMESTAMP) "
         "AND PTAC_ID IN (SELECT PTAC_ID FROM INTERNET_CLIENT_TACHE_AUTORISEE(:client, :centre, 0)) "
         "ORDER BY PLAN_DEBUT";
}

// The column list and the row mapper come from the same module and must stay paired; nullopt means
// that no client has this id.
std::optional<TEnr_InformationClient> LireClient(soci::session& sql, std::int64_t idClient) {
  soci::row ligne;
  const long long id = idClient;
  sql << "SELECT " << ColonnesInformationClient() << " FROM CLIENTS WHERE CLI_ID = :client",
      soci::use(id, "client"), soci::into(ligne);
  if (!sql.got_data()) return std::nullopt;
  return InformationClientDepuisLigne(ligne);
}

// The members both lists share, in the browser's order.
struct Creneau {
  std::int64_t idPlanning = 0;
  // Stays 0 for a class that is only bookable, as do `prise` and the two flags below.
  std::int64_t idReservation = 0;
  std::tm debut{};
  std::tm fin{};
  std::string libelle;
  std::int64_t place = 0;
  // Places taken by this one reservation, whereas `occupe` is the total for the class.
  std::int64_t prise = 0;
  std::int64_t occupe = 0;
  bool annulation = false;
  bool attente = false;
  std::int64_t couleur = 0;
};

// Reads only the columns both queries select. The reservation columns are left to the caller,
// because SOCI throws when a row lacks the column asked for.
Creneau LireCreneau(const soci::row& r) {
  Creneau c;
  c.idPlanning = EntierColonne(r, "PLAN_ID");
  // No fallback for the two times: SOCI throws on a null here, which ends the whole document.
  c.debut = r.get<std::tm>("PLAN_DEBUT");
  c.fin = r.get<std::tm>("PLAN_FIN");
  c.libelle = TexteColonne(r, "PTAC_LIBELLE");
  c.place = EntierColonne(r, "PLAN_PLACE");
  // SUM gives null, not 0, for a class without live reservations, so this column can be null.
  c.occupe = EntierColonne(r, "OCCUPE");
  c.couleur = EntierColonne(r, "PTAC_COULEUR");
  return c;
}

ordered_json ObjetCreneau(const Creneau& c, DateHeure maintenant) {
  const DateHeure debut = DateDepuisTm(c.debut);
  const DateHeure fin = DateDepuisTm(c.fin);
  char heure[8];
  std::snprintf(heure, sizeof heure, "%02d:%02d", c.debut.tm_hour, c.debut.tm_min);
  ordered_json o = ordered_json::object();
  o["idPlanning"] = c.idPlanning;
  o["idReservation"] = c.idReservation;
  o["debut"] = heure;
  // Dates count in days, so the difference is turned into minutes. From 18:15 to 19:00 the
  // floating-point result may be 44.9999, and rounding gives 45 where truncation would give 44.
  o["duree"] = std::llround((fin.Jours() - debut.Jours()) * 24.0 * 60.0);
  o["libelle"] = ValeurTexteJSON(c.libelle);
  o["place"] = c.place;
  o["prise"] = c.prise;
  o["occupe"] = c.occupe;
  o["annulation"] = c.annulation;
  o["attente"] = c.attente;
  // Strictly later than now: a class begun five minutes ago is still listed, but with false.
  o["estActive"] = debut > maintenant;
  o["couleur"] = CouleurHTML(static_cast<std::uint32_t>(c.couleur));
  return o;
}

}  // namespace

TEnr_InformationAcces InformationClient(soci::session& sql, std::int64_t idClient,
                                        std::optional<std::int32_t> codeCentre) {
  TEnr_InformationAcces info;
  info.client = LireClient(sql, idClient);
  // A reference into the result: what is written to `doc` is what the caller receives.
  ordered_json& doc = info.document;
  if (info.client) {
    doc["id"] = info.client->ID;
    doc["nom"] = ValeurTexteJSON(info.client->Nom);
    doc["prenom"] = ValeurTexteJSON(info.client->Prenom);
    doc["admin"] = info.client->Employe;
  }

  const DateHeure maintenant = DateHeure::Maintenant();
  const long long client = idClient;
  ordered_json actives = ordered_json::array();
  {
    // The enclosing braces end this rowset and its statement before the second query is prepared
    // on the same session.
    soci::rowset<soci::row> lignes = (sql.prepare << SqlActives(), soci::use(client, "client"));
    for (const soci::row& r : lignes) {
      Creneau c = LireCreneau(r);
      c.idReservation = EntierColonne(r, "PDEC_ID");
      c.prise = EntierColonne(r, "PDEC_NOMBRE");
      c.annulation = BooleenColonne(r, "ANNULATION");
      c.attente = BooleenColonne(r, "PDEC_ATTENTE");
      actives.push_back(ObjetCreneau(c, maintenant));
    }
  }
  doc["actives"] = std::move(actives);

  int centre = codeCentre.value_or(0);
  // An unknown centre is sent as SQL NULL; the 0 in `centre` is then only a placeholder for the
  // binding.
  soci::indicator indCentre = codeCentre ? soci::i_ok : soci::i_null;
  ordered_json disponibles = ordered_json::array();
  {
    soci::rowset<soci::row> lignes = (sql.prepare << SqlDisponibles(), soci::use(client, "client"),
                                      soci::use(centre, indCentre, "centre"));
    for (const soci::row& r : lignes) disponibles.push_back(ObjetCreneau(LireCreneau(r), maintenant));
  }
  doc["disponibles"] = std::move(disponibles);
  return info;
}

}  // namespace valdrix
