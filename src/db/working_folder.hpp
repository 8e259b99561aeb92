#pragma once
// The server's working folder: exported pictures, logos and documents live there between
// requests; it is removed with its content when the interfaces stop.

#include <cstdint>
#include <filesystem>

namespace valdrix {

// "<TEMP>/brenk<idServeur>/", created with its parents, holding fresh copies of the built-in
// "user-avatar.png" and "no_data.pdf". Throws std::filesystem::filesystem_error.
std::filesystem::path PreparerDossierTravail(const std::filesystem::path& temp, std::int64_t idServeur);

}  // namespace valdrix
