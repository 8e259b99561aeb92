/*
 * Supplies the lists behind a planning TV as JSON arrays: one panel's slots, the activities and
 * the rooms. PeriodePanneau first turns a panel's day counts into dates, and that period then
 * bounds the query of ListerCreneauxTV. Slots carry `activityId` and `roomId`, which match the
 * `id` members of the other two lists. The list functions only read, on the caller's session.
 */
#include "planning/tv_planning.hpp"

#include "base/json_helpers.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/row_reader.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"
#include "push/client_information.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace valdrix {

using nlohmann::ordered_json;

TEnr_PeriodeTV PeriodePanneau(const TEnr_Panneau& panneau, DateHeure aujourdhui) {
  // Counts in days from the start of today. If today is day 100, an offset of 1 and 7 days give
  // 101 to 108, the end being the midnight that closes day 107.
  const double debut = aujourdhui.Jour().Jours() + panneau.DecalageJour;
  return {DateHeure(debut), DateHeure(debut + panneau.NombreJour)};
}

ordered_json ListerCreneauxTV(soci::session& sql, std::int32_t iCodeCentre, const TEnr_PeriodeTV& periode,
                              const TEnr_Panneau& panneau) {
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  const int centre = iCodeCentre;
  // The panel's activities are kept here rather than pasted into the statement.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT PLAN_ID, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, (SELECT SUM(PD.PDEC_NOMBRE) FROM "
                      "PLANNING_DETAIL_CLIENT PD WHERE (PD.PDEC_IDPLAN = PLAN_ID) AND (PD.PDEC_ANNULATION_DATE IS NULL) "
                      "AND (PD.PDEC_ATTENTE = 0)) AS PRISES, PLIE_LIBELLE, PLIE_ID, EMP_PRENOM, PTAC_ID FROM PLANNING "
                      "INNER JOIN PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) INNER JOIN PLANNING_LIEU ON "
                      "(PLIE_ID = PLAN_IDPLIE) LEFT JOIN EMPLOYE ON (EMP_ID = PLAN_IDEMP) WHERE (PLAN_SUPPRIME = 0) "
                      "AND (PLAN_CREATION_IDCTR = :centre) AND (PLAN_DEBUT BETWEEN :DEBUT AND :FIN) "
                      "ORDER BY PLAN_DEBUT",
       soci::use(centre, "centre"), soci::use(debut, "DEBUT"), soci::use(fin, "FIN"));
  const auto& taches = panneau.lstTache;
  ordered_json data = ordered_json::array();
  for (const soci::row& r : lignes) {
    const std::int64_t idTache = EntierColonne(r, "PTAC_ID");
    // An empty selection lets every activity through; otherwise a slot outside it is skipped.
    if (!taches.empty() && std::find(taches.begin(), taches.end(), idTache) == taches.end()) continue;
    const DateHeure debutCours = DateColonne(r, "PLAN_DEBUT");
    const DateHeure finCours = DateColonne(r, "PLAN_FIN");
    // A day has 1440 minutes. The small addition makes up for rounding in the fractions of a day:
    // a 50-minute class that comes out as 49.9999999 would otherwise be cut to 49.
    const auto minutes =
        static_cast<long long>(std::floor((finCours.Jours() - debutCours.Jours()) * 1440.0 + 1e-6));
    ordered_json c = ordered_json::object();
    c["id"] = EntierColonne(r, "PLAN_ID");
    c["totalPlaces"] = EntierColonne(r, "PLAN_PLACE");
    // Neither cancelled reservations nor those on the waiting list are counted. The number goes
    // out as text, unlike `totalPlaces`.
    c["taken"] = std::to_string(EntierColonne(r, "PRISES"));
    c["date"] = TexteDate(debutCours);
    c["startHour"] = TexteHeure(debutCours);
    c["endHour"] = TexteHeure(finCours);
    c["duration"] = std::to_string(minutes);
    // The employee is left-joined, so a slot without a coach is still listed.
    c["coachName"] = ValeurTexteJSON(TexteColonne(r, "EMP_PRENOM"));
    c["roomId"] = EntierColonne(r, "PLIE_ID");
    c["roomName"] = ValeurTexteJSON(TexteColonne(r, "PLIE_LIBELLE"));
    c["activityId"] = idTache;
    data.push_back(std::move(c));
  }
  return data;
}

ordered_json ListerTachesTV(soci::session& sql) {
  // The whole table is read, whatever the panels select. Slots carry only the activity's number,
  // so its name and colour have to come from here.
  soci::rowset<soci::row> lignes = (sql.prepare << "SELECT PTAC_ID, PTAC_LIBELLE, PTAC_COULEUR FROM PLANNING_TACHE");
  ordered_json activites = ordered_json::array();
  for (const soci::row& r : lignes) {
    ordered_json a = ordered_json::object();
    a["name"] = ValeurTexteJSON(TexteColonne(r, "PTAC_LIBELLE"));
    a["id"] = EntierColonne(r, "PTAC_ID");
    a["color"] = CouleurHTML(static_cast<std::uint32_t>(EntierColonne(r, "PTAC_COULEUR")));
    activites.push_back(std::move(a));
  }
  return activites;
}

ordered_json ListerLieuxTV(soci::session& sql) {
  // Nothing limits the rooms to one centre, so the list may hold some that no slot shown refers
  // to.
  soci::rowset<soci::row> lignes = (sql.prepare << "SELECT PLIE_ID, PLIE_LIBELLE FROM PLANNING_LIEU");
  ordered_json salles = ordered_json::array();
  for (const soci::row& r : lignes) {
    ordered_json s = ordered_json::object();
    s["id"] = EntierColonne(r, "PLIE_ID");
    s["name"] = ValeurTexteJSON(TexteColonne(r, "PLIE_LIBELLE"));
    salles.push_back(std::move(s));
  }
  return salles;
}

}  // namespace valdrix
