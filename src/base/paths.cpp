/*
 * Tells where the program and its temporary files live, asking the system at each call and keeping
 * nothing.
 */
#include "base/paths.hpp"

#include <cstdlib>
#include <system_error>

namespace valdrix {

std::filesystem::path DossierProgramme() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::filesystem::path DossierTempSysteme() {
  for (const char* nom : {"TEMP", "TMPDIR"}) {
    const char* valeur = std::getenv(nom);
    // A variable that is set but empty counts as unset, so the next name is tried.
    if (valeur && *valeur) return valeur;
  }
  return "/tmp";
}

std::string AvecSeparateurFinal(std::string dossier) {
  if (dossier.empty() || dossier.back() != '/') dossier += '/';
  return dossier;
}

}  // namespace valdrix
