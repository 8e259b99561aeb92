#pragma once
// The configuration of one planning TV screen: the TV_PLANNING row that names it (by its
// address, the server's name or the server's address), else the row for every other screen,
// with its panels; and the CONFIG answer (60000) built from it.

#include <nlohmann/json.hpp>
#include <soci/session.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

struct TEnr_Panneau {
  std::int64_t id = -1;       // TPAF_ID
  int NombreJour = 1;         // days shown
  int DecalageJour = 0;       // first day shown, from today
  std::vector<std::int64_t> lstTache;  // PTAC_ID shown; empty: all of them
};

struct TEnr_Planning {
  std::int64_t idConfiguration = -1;  // TPLA_ID; -1 until a row was found
  std::vector<TEnr_Panneau> lstPanneau;
};

// Who asks: the screen's identifier (its address), this machine's name and address, the
// screen's push port, and where the logo goes.
struct TEnr_EcranTV {
  std::string idSession;
  std::string sNomOrdinateur;
  std::string sAdresseServeur;
  int iPortWebSocket = 0;
  std::int32_t iCodeCentre = 0;
  std::filesystem::path dossierTemporaire;
};

struct TEnr_ConfigurationTV {
  TEnr_Planning planning;
  // "logo", "socketPort", "pageTime", "advertising", "socialFeed", "panels", "theme",
  // "safeMargins".
  nlohmann::ordered_json membres;
};

// The screen's configuration; nullopt when no row serves it. Throws on database errors.
std::optional<TEnr_ConfigurationTV> LireConfigurationTV(soci::session& sql, const TEnr_EcranTV& ecran);

// TPLA_TWITTER_TAG as a list: blanks removed, split at each comma.
std::vector<std::string> HashTagsTV(std::string_view texte);

// The logo's file name in the temporary folder: always "tvplanning" and an extension of one to
// five letters or digits (".jpg" otherwise), so nothing stored in the database can lead the
// file elsewhere.
std::string NomFichierLogoTV(std::string_view extension);

}  // namespace valdrix
