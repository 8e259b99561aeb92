#pragma once
// What entrylog shows of a card, apart from the widgets: the six right lines with what is left
// on each, the right pane of a touched line, and the presence time. Texts come from the
// translation table given.

#include "base/date_time.hpp"
#include "base/translations.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace valdrix::accessview {

inline constexpr int NOMBRE_LIGNES = 6;

// The data half of a right line (`TEnr_BoutonP` without its widgets).
struct TEnr_DroitLigne {
  std::int64_t idACT = 0;  // 0: the card has no right in that place
  std::int64_t idArt = 0;
  std::string Nom;
  DateHeure Fin;       // empty: no end
  DateHeure Presence;  // the article's presence time
  std::int32_t Restant_Seance = 0;
  std::int32_t Restant_Temps = 0;  // seconds
  std::int32_t Consomme_Seance = 0;
  std::int32_t Consomme_Temps = 0;  // seconds
};

struct TDuree {
  std::int64_t heures = 0;
  int minutes = 0;
  int secondes = 0;
};

TDuree DecouperDuree(std::int64_t secondes);
// "01:02:05": every part on at least two digits.
std::string TexteDureeLigne(std::int64_t secondes);

// "Illimité" without an end, else "Valide jusqu'au dd/mm/yyyy".
std::string TexteValidite(DateHeure fin);

// What the line says is left: sessions when there are, else time when there is, else nothing.
std::string TexteRestantLigne(const TEnr_DroitLigne& ligne, const TTraductions& textes);

// The right pane of a touched line. Time left shows both time blocks; sessions left show the two
// counters and title the pane (so a right with both shows both, titled for sessions).
struct TEnr_Panneau {
  std::string sAcces;
  std::string sValidite;
  std::string sTitreRestant;
  std::string sTitreConsomme;
  bool bTemps = false;
  TDuree restant;
  TDuree consomme;
  bool bSeances = false;
  std::string sSeancesRestantes;   // three digits
  std::string sSeancesConsommees;
};

TEnr_Panneau ContenuPanneau(const TEnr_DroitLigne& ligne, const TTraductions& textes);

// Whole seconds from `entree` to `maintenant`, never below 0.
std::int64_t SecondesDepuis(DateHeure entree, DateHeure maintenant);

}  // namespace valdrix::accessview
