#pragma once
// crowdgate's statements: the group leader's card, the passages and counts of a group, the
// kiosk's sensor and its sectors.

#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix::groupgate {

// The member a card opens, with the first right on the card.
struct TEnr_ClientGroupe {
  std::int64_t idClient = 0;
  std::string sNom;
  std::string sPrenom;
  std::int64_t idCCT = 0;
  std::int64_t idACT = 0;  // 0: no right in the card's first place
  std::int32_t iType = 0;  // 3: staff
  ChampImage photo;
  std::string sAcces;      // the right's article name
  DateHeure dtFin;         // end of the right; empty: unlimited
  DateHeure TempsPresence; // how long a visit lasts, as a time of day
};

// Where a group's passages are written.
struct TEnr_PassageGroupe {
  std::int64_t idClient = 0;
  std::int64_t idACT = 0;
  std::int64_t idCCT = 0;
  std::int32_t CodeCentre = -1;
};

struct TEnr_Secteur {
  std::int64_t id = 0;
  std::string sLibelle;
};

struct TEnr_SecteursCapteur {
  std::int64_t idEntree = 0;
  std::int64_t idSortie = 0;
};

struct TEnr_Capteur {
  std::int64_t idCapteur = -1;
  std::int64_t idSecteurEntree = 0;
  std::int64_t idSecteurSortie = 0;
};

// The valid card `idCarte`'s member; nothing when no valid card has that number.
std::optional<TEnr_ClientGroupe> LireClientGroupe(soci::session& sql, std::int64_t idCarte);

// `nombre` entries, entered now.
void InsererEntrees(soci::session& sql, const TEnr_PassageGroupe& passage, int nombre);
// Closes up to `nombre` of the member's passages on the right opened today and still open, in
// the order the database returns them; how many were closed.
int FermerPassagesDuJour(soci::session& sql, const TEnr_PassageGroupe& passage, int nombre);
// `nombre` complete passages leaving now, entered `presence` before.
void InsererPassagesComplets(soci::session& sql, const TEnr_PassageGroupe& passage, int nombre,
                             DateHeure presence);
// One count of the sensor.
void CompterCapteur(soci::session& sql, std::int64_t idCapteur, int entrees, int sorties);

// The sensor's sectors; nothing when the sensor is not in the database.
std::optional<TEnr_SecteursCapteur> LireSecteursCapteur(soci::session& sql, std::int64_t idCapteur);
// A new sensor of the station with its two sectors "ENTREE GROUPE" and "SORTIE GROUPE".
TEnr_Capteur InsererCapteur(soci::session& sql, std::int32_t codeCentre, std::int64_t idStation);

std::vector<TEnr_Secteur> ListeSecteurs(soci::session& sql);
void ModifierSecteursCapteur(soci::session& sql, std::int64_t idCapteur, std::int64_t idEntree,
                             std::int64_t idSortie);

}  // namespace valdrix::groupgate
