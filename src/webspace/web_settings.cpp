/*
 * Builds the web space's settings from defaults overlaid with the section [Valdrix] of the
 * configuration file. Each read passes the current value as its fallback, so a missing key changes
 * nothing.
 */
#include "webspace/web_settings.hpp"

#include "base/ini_file.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "webspace/paybox_signature.hpp"

#include <algorithm>
#include <cstdlib>

namespace valdrix {

TReglagesServeurWeb LireReglagesServeurWeb(const std::filesystem::path& dossier) {
  TReglagesServeurWeb r;
  const auto fichier = dossier / "brenkKR4.conf";
  // With an error code, exists reports a failure as false instead of throwing, and the defaults
  // stand.
  std::error_code ec;
  if (std::filesystem::exists(fichier, ec)) {
    // If a read throws midway, the values already taken stay and the rest keep their defaults.
    try {
      const FichierIni ini(fichier);
      r.sPageCode = std::string(Rogner(ini.Texte("Valdrix", "ServeurWebPageCode", r.sPageCode)));
      r.sCodeClient = std::string(Rogner(ini.Texte("Valdrix", "ServeurWebCodeClient", r.sCodeClient)));
      r.sPagePaiementProduction =
          std::string(Rogner(ini.Texte("Valdrix", "PayboxPageProduction", r.sPagePaiementProduction)));
      r.sPagePaiementPreproduction =
          std::string(Rogner(ini.Texte("Valdrix", "PayboxPagePreproduction", r.sPagePaiementPreproduction)));
      // Clamped before the conversion so that it fits an int: -5 becomes 0, 5000000000 becomes
      // 1000000000.
      r.iSessionsSansMembreMax = static_cast<int>(std::clamp(
          ini.Entier("Valdrix", "ServeurWebSessionsSansMembre", r.iSessionsSansMembreMax), 0LL, 1'000'000'000LL));
      const std::string cle(Rogner(ini.Texte("Valdrix", "PayboxClePublique", "")));
      // An absolute key path replaces the folder in this join; a key that cannot be read leaves
      // the text empty.
      if (!cle.empty()) r.sClePubliquePasserelle = LireClePubliquePasserelle(dossier / cle).value_or("");
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("LireReglagesServeurWeb: ") + e.what());
    }
  }
  // An empty address must stay empty, since that is what marks the page as unset.
  if (!r.sPageCode.empty()) r.sPageCode = AvecSeparateurFinal(r.sPageCode);
  return r;
}

TReglagesServeurWeb LireReglagesServeurWeb() {
  const char* dossier = std::getenv("VALDRIX_DOSSIER");
  // A variable that is set but empty counts as not set.
  return LireReglagesServeurWeb(dossier && *dossier ? std::filesystem::path(dossier)
                                                    : DossierProgramme());
}

}  // namespace valdrix
