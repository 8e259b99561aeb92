#include "host/terminal_front.hpp"

#include "host/log.hpp"
#include "host/translations.hpp"

namespace valdrix {

void FaceTerminal::MontrerSessions(const CompteSessions& compte) {
  if (compte == dernier_) return;
  dernier_ = compte;
  static constexpr int TEXTES[NOMBRE_APPLICATIONS] = {304, 5766, 4008, 5793, 5798};
  std::string ligne = Traductions()[5109] + ":";
  for (int i = 0; i < NOMBRE_APPLICATIONS; ++i) {
    ligne += " " + Traductions()[TEXTES[i]] + " (" + std::to_string(compte[static_cast<std::size_t>(i)]) + ")";
  }
  Log(ligne);
}

void FaceTerminal::Montrer() {
  Log("Valdrix: another start was asked for; this instance keeps running.");
}

}  // namespace valdrix
