#pragma once
// The kiosks' translation table: the language file of the user's language under "Langue/" of
// the current folder (read before the configuration names the installation folder), else the
// server's French built-in texts, so that no message shows blank.

#include "base/translations.hpp"

#include <filesystem>

namespace valdrix::cardkiosk {

// Fills `table` for `langueId`; entries above `dernier` stay empty (crowdgate keeps 0 to 7000,
// entrylog 0 to 7500).
void ChargerTextesKiosque(TTraductions& table, int langueId, const std::filesystem::path& dossier,
                          int dernier);

}  // namespace valdrix::cardkiosk
