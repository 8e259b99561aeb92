#pragma once
// The kiosk's own sensor: read at every start, created with its two sectors the first time (or
// when the configured one is gone) and written back into the configuration file.

#include "cardkiosk/kiosk_config.hpp"
#include "cardkiosk/kiosk_database.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace valdrix::groupgate {

// Fills the sensor and its sectors of `config`. Returns the error message (everything rolled
// back, logged as "CreerCapteur: ...") when it failed.
std::optional<std::string> CreerCapteur(cardkiosk::TLienBase& lien,
                                        cardkiosk::TEnr_ConfigServeur& config,
                                        const std::filesystem::path& dossierProgramme);

}  // namespace valdrix::groupgate
