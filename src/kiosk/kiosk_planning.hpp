#pragma once
// The rules of the kiosk's class bookings, apart from the session: the day a request is about,
// how days are named, how classes and reservations read in JSON, and the checks a booking
// passes before it is made.

#include "base/date_time.hpp"
#include "base/translations.hpp"
#include "kiosk/kiosk_planning_data.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// Why a booking is refused, in the order the checks run (503-507 follow the rules' order).
constexpr int RESERVATION_CRENEAU_INCONNU = 501;
constexpr int RESERVATION_MEMBRE_OCCUPE = 502;
constexpr int RESERVATION_REGLE_TACHE = 503;
constexpr int RESERVATION_COMPLET = 508;
constexpr int RESERVATION_PLACES_INSUFFISANTES = 509;

// The day a request names by its "date" ("dd-mm-yyyy"; absent or before today: today): from
// `maintenant` when it is today, else from its midnight, to the next midnight.
TEnr_PeriodePlanning PeriodeDemandee(const std::optional<std::string>& sDate, DateHeure maintenant,
                                     std::int32_t iCodeCentre, bool bActivitesBorne);

// "Aujourd'hui", "Demain" or "Lundi 07 décembre": the weekday and the two first words from the
// kiosk's table, the month from the process's.
std::string LibelleJour(DateHeure jour, DateHeure maintenant, const TTraductions& traductionsBorne,
                        const TTraductions& traductions);

// "hh:nn" of a start, and of a class's length.
std::string HeureCreneau(DateHeure debut);
std::string DureeCreneau(DateHeure debut, DateHeure fin);

// A day's classes as the kiosk lists them.
nlohmann::ordered_json CreneauJSON(const TEnr_CreneauBorne& creneau);
// The suggested class, named by its day's label; every member null when there is none.
nlohmann::ordered_json SuggestionJSON(const std::optional<TEnr_CreneauBorne>& creneau, const std::string& sLibelleJour);
// The member's reservations grouped by day in their order: [{"libelle", "detail": [...]}, ...].
nlohmann::ordered_json ReservationsParJourJSON(const std::vector<TEnr_ReservationBorne>& reservations,
                                               DateHeure maintenant, const TTraductions& traductionsBorne,
                                               const TTraductions& traductions);

// A booking asked at the kiosk: the member's details, the places and the waiting-list choice.
struct TEnr_DemandeReservation {
  std::int64_t idCreneau = 0;
  std::int64_t iNombre = 1;
  bool bAttente = false;
  std::int64_t idClient = 0;
  std::string sNom;
  std::string sPrenom;
  std::string sPortable;
  std::string sEmail;
  int iConfirmationSMS = 0;
  int iConfirmationEmail = 0;
  std::int32_t iCodeCentre = 0;
};

// Runs the checks in their order and books when all pass: 0, or the code of the first refusal.
// The caller commits in every case.
int ReserverCreneau(soci::session& sql, const TEnr_DemandeReservation& demande);

}  // namespace valdrix
