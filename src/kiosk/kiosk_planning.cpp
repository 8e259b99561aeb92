/*
 * Works out the period a kiosk's planning covers, words its days and slots for the browser, and
 * books a slot for a member. Dates are handled as numbers of days, so a day's end and a slot's
 * length come from plain arithmetic. Day names come from the kiosk's own translation table and
 * month names from the general one, so callers must pass both in the right order. Booking runs its
 * checks one after another and writes only when they have all passed.
 */
#include "kiosk/kiosk_planning.hpp"

#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"

#include <array>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// These are positions in the translation tables, not texts; they must follow the language files.
constexpr int AUJOURDHUI = 261;
constexpr int DEMAIN = 664;
// Monday to Sunday in the kiosk's table.
constexpr std::array<int, 7> JOURS_SEMAINE{1308, 1323, 1330, 1172, 2280, 1925, 702};
// The twelve months follow one another in the general table, so March is 6685 + 3 - 1 = 6687.
constexpr int JANVIER = 6685;

DateHeure JourSuivant(DateHeure jour) { return DateHeure(jour.Jour().Jours() + 1); }

}  // namespace

// A day already past is raised to today. Today starts at the present time, a later day at
// midnight, and both end at the next midnight. At 14:30 on 10 March, a request for 8 March gives
// 10 March 14:30 to 11 March 0:00, and one for 12 March gives that whole day.
TEnr_PeriodePlanning PeriodeDemandee(const std::optional<std::string>& sDate, DateHeure maintenant,
                                     std::int32_t iCodeCentre, bool bActivitesBorne) {
  const DateHeure aujourdhui = maintenant.Jour();
  DateHeure jour = sDate ? TexteVersDate(*sDate, maintenant).Jour() : aujourdhui;
  if (jour < aujourdhui) jour = aujourdhui;
  TEnr_PeriodePlanning p;
  p.iCodeCentre = iCodeCentre;
  p.debut = jour == aujourdhui ? maintenant : jour;
  p.fin = JourSuivant(jour);
  p.bActivitesBorne = bActivitesBorne;
  return p;
}

std::string LibelleJour(DateHeure jour, DateHeure maintenant, const TTraductions& traductionsBorne,
                        const TTraductions& traductions) {
  // Both sides lose their time of day, so a slot at 23:00 tonight still compares equal to today.
  const DateHeure j = jour.Jour();
  const DateHeure aujourdhui = maintenant.Jour();
  if (j == aujourdhui) return traductionsBorne[AUJOURDHUI];
  if (j == JourSuivant(aujourdhui)) return traductionsBorne[DEMAIN];
  const DateDecomposee d = j.Decomposer();
  const std::string quantieme = (d.jour < 10 ? "0" : "") + std::to_string(d.jour);
  // Days count from 1 and the array from 0. Friday 5 March takes index 4, text 2280, then "05",
  // then text 6687.
  return traductionsBorne[JOURS_SEMAINE.at(static_cast<std::size_t>(JourSemaine(j) - 1))] + " " + quantieme + " " +
         traductions[JANVIER + d.mois - 1];
}

std::string HeureCreneau(DateHeure debut) { return TexteHeureCourte(debut); }

// The difference is a fraction of a day, shown as if it were a time: 18:00 to 19:30 is 0.0625 day,
// which reads as one hour thirty.
std::string DureeCreneau(DateHeure debut, DateHeure fin) {
  return TexteHeureCourte(DateHeure(fin.Jours() - debut.Jours()));
}

ordered_json CreneauJSON(const TEnr_CreneauBorne& c) {
  return ordered_json{{"id", c.ID},
                      {"libelle", c.sLibelle},
                      {"date", TexteDate(c.debut)},
                      {"heure", HeureCreneau(c.debut)},
                      {"duree", DureeCreneau(c.debut, c.fin)},
                      {"total", c.iTotal},
                      {"occupee", c.iOccupee},
                      {"attente", c.iAttente},
                      {"lieu", c.sLieu}};
}

// Without a slot the same nine keys are sent, each null, so the browser finds one shape in both
// cases. Unlike CreneauJSON, "date" holds the caller's day label and "attente" is fixed at 0.
ordered_json SuggestionJSON(const std::optional<TEnr_CreneauBorne>& c, const std::string& sLibelleJour) {
  if (!c) {
    ordered_json vide = ordered_json::object();
    for (const char* cle : {"id", "libelle", "date", "heure", "duree", "total", "occupee", "attente", "lieu"}) {
      vide[cle] = nullptr;
    }
    return vide;
  }
  return ordered_json{{"id", c->ID},
                      {"libelle", c->sLibelle},
                      {"date", sLibelleJour},
                      {"heure", HeureCreneau(c->debut)},
                      {"duree", DureeCreneau(c->debut, c->fin)},
                      {"total", c->iTotal},
                      {"occupee", c->iOccupee},
                      {"attente", 0},
                      {"lieu", c->sLieu}};
}

ordered_json ReservationsParJourJSON(const std::vector<TEnr_ReservationBorne>& reservations, DateHeure maintenant,
                                     const TTraductions& traductionsBorne, const TTraductions& traductions) {
  ordered_json jours = ordered_json::array();
  std::optional<DateHeure> jourCourant;
  for (const TEnr_ReservationBorne& r : reservations) {
    // A new group opens whenever the day differs from the previous reservation's, so the list must
    // come sorted by day; otherwise a day would appear twice. The first reservation always opens
    // one, which makes `jours.back()` valid below.
    if (!jourCourant || r.debut.Jour() != *jourCourant) {
      jourCourant = r.debut.Jour();
      jours.push_back({{"libelle", LibelleJour(r.debut, maintenant, traductionsBorne, traductions)},
                       {"detail", ordered_json::array()}});
    }
    jours.back()["detail"].push_back({{"id", r.ID},
                                      {"idActivite", r.idActivite},
                                      {"idReservation", r.idCreneau},
                                      {"libelle", r.sLibelle},
                                      {"heure", HeureCreneau(r.debut)},
                                      {"duree", DureeCreneau(r.debut, r.fin)},
                                      {"nombre", r.iNombre},
                                      {"listeAttente", r.bListeAttente},
                                      {"total", r.iTotal},
                                      {"occupee", r.iOccupee},
                                      {"attente", r.iAttente},
                                      {"annulation", r.bAnnulation},
                                      {"disponible", r.bDisponible},
                                      {"lieu", r.sLieu}});
  }
  return jours;
}

// Returns 0 once booked, or the code of the first check that fails, so the order of the checks
// decides which reason the member sees. Nothing is written before the last check.
int ReserverCreneau(soci::session& sql, const TEnr_DemandeReservation& d) {
  const auto horaires = LireHorairesCreneau(sql, d.idCreneau);
  if (!horaires) return RESERVATION_CRENEAU_INCONNU;
  if (!MembreLibre(sql, horaires->first, horaires->second, d.idClient, d.idCreneau)) return RESERVATION_MEMBRE_OCCUPE;
  const auto restant = LirePlacesRestantes(sql, d.idCreneau);
  // No place left and too few places are told apart: with 2 left, a request for 3 gets the second
  // refusal, while 0 left gets this one.
  if (!restant || *restant < 1) return RESERVATION_COMPLET;
  if (*restant < d.iNombre) return RESERVATION_PLACES_INSUFFISANTES;
  const auto regles = LireReglesReservation(sql, d.idClient, d.idCreneau, d.iCodeCentre);
  for (std::size_t i = 0; i < regles.size(); ++i) {
    // A rule that passes reads -1. The position of the first other value is added to the base
    // code, so a failure of the third rule returns RESERVATION_REGLE_TACHE + 2.
    if (regles[i] != -1) return RESERVATION_REGLE_TACHE + static_cast<int>(i);
  }
  TEnr_NouvelleReservation r;
  r.idCreneau = d.idCreneau;
  r.idClient = d.idClient;
  r.sNomClient = d.sNom + " " + d.sPrenom;
  r.iNombre = d.iNombre;
  r.sPortable = d.sPortable;
  // A confirmation is requested only when there is somewhere to send it: without a mobile number
  // the SMS setting becomes 0, and the e-mail below follows the same rule.
  r.iAlerteSMS = d.sPortable.empty() ? 0 : d.iConfirmationSMS;
  r.sEmail = d.sEmail;
  r.iAlerteMail = d.sEmail.empty() ? 0 : d.iConfirmationEmail;
  r.bAttente = d.bAttente;
  r.iCodeCentre = d.iCodeCentre;
  InsererReservation(sql, r);
  return 0;
}

}  // namespace valdrix
