// The server's configuration file as an operator or the back office leaves it: any bytes, read
// whole into the configuration. The file may name folders that the reading creates; when run as
// root the harness becomes "nobody" first, so such a name can only reach places anyone may write
// (scripts/fuzz starts it in a scratch folder of the build for the relative ones).

#include "base/config.hpp"
#include "fuzz_folder.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using valdrix::fuzz::DossierFuzz;

const std::filesystem::path& Dossier() {
  static const std::filesystem::path dossier = [] {
    if (::geteuid() != 0) return DossierFuzz::Chemin();
    const passwd* personne = ::getpwnam("nobody");
    if (personne == nullptr) std::abort();
    const std::filesystem::path d = DossierFuzz::Chemin(static_cast<int>(personne->pw_uid));
    if (::setgroups(0, nullptr) != 0 || ::setgid(personne->pw_gid) != 0 || ::setuid(personne->pw_uid) != 0) {
      std::abort();
    }
    return d;
  }();
  return dossier;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dossier = Dossier();
  const std::filesystem::path fichier = dossier / "brenkKR4.conf";
  std::ofstream(fichier, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));

  valdrix::TEnr_Interface config;
  const valdrix::ResultatLectureConfig resultat = valdrix::LireFichierConfigDepuis(dossier, config);
  // What the reading promises whatever the file holds.
  if (resultat.etat == valdrix::EtatFichierConfig::Absent) std::abort();
  if (config.iCodeCentreForce != -1 && (config.iCodeCentreForce < 1000 || config.iCodeCentreForce > 9999)) {
    std::abort();
  }
  if (config.sCheminBrenk.empty() || config.sCheminBrenk.back() != '/') std::abort();
  if (!resultat.lignesEndommagees.empty() && resultat.etat != valdrix::EtatFichierConfig::Erreur) std::abort();
  return 0;
}
