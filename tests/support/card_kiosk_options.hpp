#pragma once
// How the card kiosks' tests and screenshot tools start a kiosk window: in a window of its own
// rather than full screen, its configuration and language files in a test folder.

#include "cardkiosk/kiosk_window.hpp"

#include <filesystem>
#include <string>

namespace valdrix::test {

inline cardkiosk::TOptionsKiosque OptionsKiosqueTest(const std::string& programme, int dernierTexte,
                                                     const std::filesystem::path& dossier) {
  cardkiosk::TOptionsKiosque options;
  options.sProgramme = programme;
  options.iDernierTexte = dernierTexte;
  options.dossierProgramme = dossier;
  options.dossierLangue = dossier;
  options.bPleinEcran = false;
  return options;
}

}  // namespace valdrix::test
