#include "kiosk/kiosk_language.hpp"

#include "base/log.hpp"

#include <array>

namespace valdrix {

namespace {

constexpr TLangueBorne FRANCAIS{LANGUE_FRANCAIS, "fra", "FRA.LNG"};

constexpr std::array<TLangueBorne, 6> LANGUES{{
    {LANGUE_CATALAN, "cat", "FRA.LNG"},
    {LANGUE_ALLEMAND, "deu", "ALL.LNG"},
    {LANGUE_ANGLAIS, "eng", "ANG.LNG"},
    {LANGUE_ESPAGNOL, "spa", "ESP.LNG"},
    {LANGUE_PORTUGAIS, "por", "POR.LNG"},
    FRANCAIS,
}};

}  // namespace

TLangueBorne LangueBorneDepuisId(int iLangueID) {
  for (const auto& l : LANGUES) {
    if (l.iLangueID == iLangueID) return l;
  }
  return FRANCAIS;
}

TLangueBorne LangueBorneDepuisCode(std::string_view sLangue) {
  for (const auto& l : LANGUES) {
    if (sLangue == l.sLangue) return l;
  }
  return FRANCAIS;
}

void ChargerTraductionsBorne(TTraductions& table, int iLangueID, const std::filesystem::path& racine) {
  const TLangueBorne langue = LangueBorneDepuisId(iLangueID);
  const auto fichier = racine / "Langue" / langue.sFichier;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fichier, ec)) {
    EcrireFichierLog("Fichier langue non trouvé: " + fichier.string());
  }
  // The shared loader knows the files by language; Catalan kiosks use the French one.
  const int idFichier = langue.iLangueID == LANGUE_CATALAN ? LANGUE_FRANCAIS : langue.iLangueID;
  ChargerTraduction(table, idFichier, racine);
}

}  // namespace valdrix
