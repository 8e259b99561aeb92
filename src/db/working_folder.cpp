/*
 * Creates the per-server folder and writes both built-in files into it again at each call,
 * replacing older copies; the path is returned only once both are written.
 */
#include "db/working_folder.hpp"

#include "db/resources.hpp"

#include <fstream>
#include <system_error>

namespace valdrix {
namespace {

void Ecrire(const std::filesystem::path& dossier, std::string_view nom) {
  const std::string_view octets = RessourceIntegree(nom);
  const auto chemin = dossier / nom;
  std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
  out.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  out.close();
  // One test covers a failed open, write or close, as the stream keeps its error state; closing
  // first makes errors from the last flush count.
  if (!out) {
    throw std::filesystem::filesystem_error("écriture impossible", chemin,
                                            std::make_error_code(std::errc::io_error));
  }
}

}  // namespace

std::filesystem::path PreparerDossierTravail(const std::filesystem::path& temp, std::int64_t idServeur) {
  const auto dossier = temp / ("brenk" + std::to_string(idServeur));
  std::filesystem::create_directories(dossier);
  Ecrire(dossier, "user-avatar.png");
  Ecrire(dossier, "no_data.pdf");
  return dossier;
}

}  // namespace valdrix
