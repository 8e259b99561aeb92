/*
 * Writes changes in the session counts and repeated start requests to the log, in place of a
 * window.
 */
#include "host/terminal_front.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"

namespace valdrix {

// dernier_ starts at zero, so a first count of all zeros logs nothing.
void FaceTerminal::MontrerSessions(const CompteSessions& compte) {
  if (compte == dernier_) return;
  dernier_ = compte;
  std::string ligne = Traductions()[5109] + ":";
  for (int i = 0; i < NOMBRE_APPLICATIONS; ++i) {
    ligne += " " + Traductions()[TEXTE_APPLICATION[static_cast<std::size_t>(i)]] + " (" + std::to_string(compte[static_cast<std::size_t>(i)]) + ")";
  }
  Log(ligne);
}

void FaceTerminal::Montrer() {
  Log("Valdrix: another start was asked for; this instance keeps running.");
}

}  // namespace valdrix
