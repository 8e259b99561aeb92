#pragma once
// What the kiosk's class bookings read and write in the club database: the days and activities
// that have classes, a day's classes, the member's reservations, the booking rules' procedures,
// a new reservation and a member's cancellation. Plain functions on a connection the caller
// holds in a transaction; they throw the database's errors.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// Where and when the kiosk looks: the kiosk's centre, from `debut` to `fin`, and whether only
// the activities offered at kiosks count (ws_ptacborne).
struct TEnr_PeriodePlanning {
  std::int32_t iCodeCentre = 0;
  DateHeure debut;
  DateHeure fin;
  bool bActivitesBorne = true;
};

struct TEnr_JourPlanning {
  DateHeure date;
  std::int64_t iNombre = 0;
};

struct TEnr_ActivitePlanning {
  std::int64_t ID = 0;
  std::string sLibelle;
  std::int64_t iNombre = 0;
};

// A class as the kiosk lists it. `iOccupee`: places booked off the waiting list; `iAttente`:
// places on it.
struct TEnr_CreneauBorne {
  std::int64_t ID = 0;
  std::string sLibelle;
  DateHeure debut;
  DateHeure fin;
  std::int64_t iTotal = 0;
  std::int64_t iOccupee = 0;
  std::int64_t iAttente = 0;
  std::string sLieu;
};

// A reservation of the member. `iOccupee` counts every live place, waiting list included.
struct TEnr_ReservationBorne {
  std::int64_t ID = 0;
  std::int64_t idActivite = 0;
  std::int64_t idCreneau = 0;
  std::string sLibelle;
  DateHeure debut;
  DateHeure fin;
  std::int64_t iNombre = 0;
  bool bListeAttente = false;
  std::int64_t iTotal = 0;
  std::int64_t iOccupee = 0;
  std::int64_t iAttente = 0;
  bool bAnnulation = false;  // the member may still cancel it
  bool bDisponible = false;  // on the waiting list, and places have freed up
  std::string sLieu;
};

// The centre's days with classes from now to the end of the `iJours`-th day after today, with
// their number of classes, by day.
std::vector<TEnr_JourPlanning> LireJoursPlanning(soci::session& sql, std::int32_t iCodeCentre, int iJours);

// The activities of the period that have a class with a free place, or take a waiting list, by
// their order in the database.
std::vector<TEnr_ActivitePlanning> LireActivitesPlanning(soci::session& sql, const TEnr_PeriodePlanning& periode);

// The activity the member booked most (live reservations off the waiting list); nullopt when
// the member never booked.
std::optional<std::int64_t> LireActivitePreferee(soci::session& sql, std::int64_t idClient);

// The first class of the activity in the period with a free place that the member (-1: nobody)
// has not booked.
std::optional<TEnr_CreneauBorne> LireCreneauSuggere(soci::session& sql, const TEnr_PeriodePlanning& periode,
                                                    std::int64_t idActivite, std::int64_t idClient);

// The centre's next class with a free place, whatever its activity.
std::optional<TEnr_CreneauBorne> LireProchainCreneauCentre(soci::session& sql, std::int32_t iCodeCentre);

// The period's classes of an activity (0: all) still open: a free place or a waiting list. For
// all activities a waiting list's places count against the capacity.
std::vector<TEnr_CreneauBorne> LireCreneauxPlanning(soci::session& sql, const TEnr_PeriodePlanning& periode,
                                                    std::int64_t idActivite);

// The member's live reservations of the classes not over yet, by start.
std::vector<TEnr_ReservationBorne> LireReservationsMembre(soci::session& sql, std::int64_t idClient);

// Cancels reservation `idReservation` if it is the member's; false when it is not (or does not
// exist). `idEmploye` is the kiosk's employee, `sRaison` the reason recorded.
bool AnnulerReservationMembre(soci::session& sql, std::int64_t idReservation, std::int64_t idClient,
                              const std::string& sRaison, std::int64_t idEmploye);

// The start and end of a class; nullopt when there is none of that number.
std::optional<std::pair<DateHeure, DateHeure>> LireHorairesCreneau(soci::session& sql, std::int64_t idCreneau);

// Whether the member has no live reservation of another class overlapping `debut`..`fin`.
bool MembreLibre(soci::session& sql, DateHeure debut, DateHeure fin, std::int64_t idClient, std::int64_t idCreneau);

// The places left in a class; nullopt when the class is not bookable at all.
std::optional<std::int64_t> LirePlacesRestantes(soci::session& sql, std::int64_t idCreneau);

// The club's rules for the member booking the class from the centre: TACHE_OK, GROUPE_OK,
// CENTRE_OK, ACTIF_OK, ACCES_OK in that order, -1 when met.
std::array<std::int64_t, 5> LireReglesReservation(soci::session& sql, std::int64_t idClient, std::int64_t idCreneau,
                                                   std::int32_t iCodeCentre);

// A reservation made at the kiosk. An empty mobile or e-mail is stored as NULL.
struct TEnr_NouvelleReservation {
  std::int64_t idCreneau = 0;
  std::int64_t idClient = 0;
  std::string sNomClient;
  std::int64_t iNombre = 1;
  std::string sPortable;
  int iAlerteSMS = 0;
  std::string sEmail;
  int iAlerteMail = 0;
  bool bAttente = false;
  std::int32_t iCodeCentre = 0;
};

void InsererReservation(soci::session& sql, const TEnr_NouvelleReservation& r);

}  // namespace valdrix
