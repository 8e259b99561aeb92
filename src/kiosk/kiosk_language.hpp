#pragma once
// The kiosk's languages: the identifier its configuration row stores, the three-letter code its
// browser speaks, and the language file of its own translation table.

#include "base/translations.hpp"

#include <filesystem>
#include <memory>
#include <string_view>

namespace valdrix {

struct TLangueBorne {
  int iLangueID;
  const char* sLangue;   // "fra", "eng"...
  const char* sFichier;  // in the "Langue" folder
};

// 3 "cat", 7 "deu", 9 "eng", 10 "spa", 22 "por"; any other identifier is 12 "fra".
TLangueBorne LangueBorneDepuisId(int iLangueID);
// The same by code (trimmed, lower-case); an unknown code is "fra".
TLangueBorne LangueBorneDepuisCode(std::string_view sLangue);

// `ChargerTraductionsBorne`: the kiosk's table from "<racine>/Langue/<file>" when the file has
// more than its header line, else the built-in French texts. A missing file is logged as
// "Fichier langue non trouvé: <path>". Catalan kiosks read the French file.
void ChargerTraductionsBorne(TTraductions& table, int iLangueID, const std::filesystem::path& racine);

// The same table loaded once per language and folder and shared read-only by every kiosk that
// speaks it: the files change only between starts. A missing file is logged once, not per load.
std::shared_ptr<const TTraductions> TraductionsBornePartagees(int iLangueID, const std::filesystem::path& racine);
// Forgets the shared tables and the missing files reported: called at each start of the
// interfaces, so that a language file changed on disk is read again.
void OublierTraductionsBorne();

}  // namespace valdrix
