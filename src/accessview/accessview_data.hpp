#pragma once
// entrylog's reads and its one write: the member of a card with the six rights it carries, what
// is left on a right, today's open passage and its closing.

#include "accessview/access_lines.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace valdrix::accessview {

struct TEnr_CarteClient {
  std::int64_t idClient = 0;
  std::string sNom;
  std::string sPrenom;
  std::int64_t idCCT = 0;
  std::int32_t iType = 0;
  // Places 1 to 6 of the card; a place without a right keeps idACT 0.
  std::array<TEnr_DroitLigne, NOMBRE_LIGNES> droits;
};

// The member of a valid card with its six places; nothing when no valid card has that number.
std::optional<TEnr_CarteClient> LireCarteClient(soci::session& sql, std::int64_t idCarte);

// The member's photo; nothing without one.
ChampImage PhotoClient(soci::session& sql, std::int64_t idClient);

// ACCES_RESTANT of a right today into the line's four counts. The procedure says "no limit"
// with 2147483647, which the kiosk shows as nothing left to count.
void LireRestant(soci::session& sql, TEnr_DroitLigne& ligne);

struct TEnr_Passage {
  std::int64_t id = 0;
  DateHeure Entree;
};

// The member's latest passage entered today and not closed; one of another day never counts.
std::optional<TEnr_Passage> PassageOuvertDuJour(soci::session& sql, std::int64_t idClient);

// Records the exit of a passage now.
void FermerPassage(soci::session& sql, std::int64_t idPassage);

}  // namespace valdrix::accessview
