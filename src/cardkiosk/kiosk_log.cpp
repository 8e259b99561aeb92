/*
 * Appends timed lines to a text file in the system's temporary folder, one file per day and
 * program name. One mutex guards both the name and the writing, so lines from different threads do
 * not mix. The file is opened anew for each entry, which lets the name follow the date.
 */
#include "cardkiosk/kiosk_log.hpp"

#include "base/log.hpp"
#include "base/paths.hpp"

#include <ctime>
#include <fstream>
#include <mutex>

namespace valdrix::cardkiosk {
namespace {

std::mutex& Verrou() {
  static std::mutex m;
  return m;
}
std::string& Programme() {
  static std::string nom = "cardkiosk";
  return nom;
}

}  // namespace

void DefinirProgrammeLog(const std::string& programme) {
  {
    std::lock_guard lock(Verrou());
    Programme() = programme;
  }
  DefinirNomProgrammeLog(programme);
}

std::string NomFichierLogKiosque(std::chrono::system_clock::time_point t,
                                 std::string_view programme) {
  const std::time_t secondes = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secondes, &tm);
  char jour[16];
  std::strftime(jour, sizeof jour, "%y%m%d", &tm);
  return "Log - " + std::string(jour) + " - " + std::string(programme) + ".txt";
}

void EcrireLog(std::string_view texte) noexcept {
  if (texte.empty()) return;
  try {
    // One instant serves both the file name and the time on the line, so an entry written around
    // midnight stays consistent.
    const auto maintenant = std::chrono::system_clock::now();
    std::lock_guard lock(Verrou());
    std::ofstream sortie(DossierTempSysteme() / NomFichierLogKiosque(maintenant, Programme()),
                         std::ios::app | std::ios::binary);
    sortie << HeureFichier(maintenant) << ' ' << texte << "\n";
  } catch (...) {
    // The log is the last resort: there is nowhere left to report its own failure.
  }
}

}  // namespace valdrix::cardkiosk
