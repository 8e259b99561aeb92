#pragma once
// What the web configuration reads in the club database: the SERVEUR_WEB row with its centre's
// settings, its logo, the online card payment mode, the pages of the web space and the
// centre's opening hours. Plain functions on the caller's connection and transaction; they
// throw the database's errors.

#include "base/image_export.hpp"
#include "webspace/web_types.hpp"

#include <soci/session.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace valdrix {

// A SERVEUR_WEB row: the centre's fields it fills (not the logo's file, not the payment mode),
// and how its logo is stored.
struct TEnr_LigneServeurWeb {
  TEnr_CentreServeurweb centre;
  bool bLogo = false;  // SWEB_LOGO is not NULL
  std::int64_t iFormatLogo = 0;  // SWEB_LOGO_FORMAT: 0 JPEG, 1 PNG, other BMP
};

// The row of this machine: its address `ip` or its name `nom` appears in SWEB_ADRESSE_IP, which
// may list several. An empty address or name would match every row and is not looked for.
std::optional<TEnr_LigneServeurWeb> LireServeurWebParAdresse(soci::session& sql, const std::string& ip,
                                                             const std::string& nom);
// The first row of the centre.
std::optional<TEnr_LigneServeurWeb> LireServeurWebDuCentre(soci::session& sql, std::int32_t codeCentre);
// That statement as the error log shows it when the centre has no row.
std::string TexteServeurWebDuCentre(std::int32_t codeCentre);

// The stored logo of a row; nullopt when it has none.
ChampImage LireLogoServeurWeb(soci::session& sql, std::int64_t idServeurWeb);

// The card payment mode (type 8) of the centre, else the first of any centre: fills `idMode`,
// the `Paybox_` fields and `bProduction`; false when there is none.
bool LireModePaiementCarte(soci::session& sql, std::int32_t codeCentre, TEnr_CentreServeurweb& centre);

// The pages of a row that has them (their numbers 0..17): options and flags, `bActive` set.
void LirePagesServeurWeb(soci::session& sql, std::int64_t idServeurWeb, TPagesServeurWeb& pages);

// The earliest opening and the latest closing of the centre; midnight for what the centre's
// hours leave empty.
struct TEnr_HoraireCentre {
  std::tm debut{};
  std::tm fin{};
};
std::optional<TEnr_HoraireCentre> LireHoraireCentre(soci::session& sql, std::int32_t codeCentre);

}  // namespace valdrix
