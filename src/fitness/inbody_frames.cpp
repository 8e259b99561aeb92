/*
 * Builds the frames sent to the analyser, gathers received bytes into frames and sorts those by
 * command letter; a caller feeds Ajouter byte by byte and analyses TrameRecue once it returns
 * true.
 */
#include "fitness/inbody_frames.hpp"

#include <algorithm>
#include <array>

namespace valdrix {

bool EstModeleInBody(std::int32_t iTypeMateriel) {
  static constexpr std::array<std::int32_t, 5> MODELES{INBODY_370, INBODY_570, INBODY_770, INBODY_120,
                                                       INBODY_270};
  return std::find(MODELES.begin(), MODELES.end(), iTypeMateriel) != MODELES.end();
}

std::string TrameInBody(std::string_view contenu) {
  std::string trame;
  trame.reserve(contenu.size() + 2);
  trame += INBODY_STX;
  trame += contenu;
  trame += INBODY_ETX;
  return trame;
}

// Member 42, sex 0, 180 cm and 35 years give STX, "u42", ESC, "M", ESC, "180", ESC, "35", ESC,
// ETX.
std::string TrameClientInBody(const TEnr_MachineINBODY& machine) {
  std::string contenu = "u" + std::to_string(machine.idClient);
  contenu += INBODY_ESC;
  contenu += machine.iSexe == 0 ? "M" : "F";
  contenu += INBODY_ESC;
  contenu += std::to_string(machine.iTaille);
  contenu += INBODY_ESC;
  contenu += std::to_string(machine.iAge);
  contenu += INBODY_ESC;
  return TrameInBody(contenu);
}

bool TReceptionInBody::Ajouter(char octet) {
  sReception_ += octet;
  if (octet == INBODY_ETX) {
    sTrameRecue_ = std::move(sReception_);
    // A moved-from string has an unspecified value, so the clear makes sure the next frame starts
    // empty.
    sReception_.clear();
    return true;
  }
  if (sReception_.size() > TAILLE_RECEPTION_MAX) sReception_.clear();
  return false;
}

AnalyseTrameInBody AnalyserTrame(std::string_view trame) {
  AnalyseTrameInBody a;
  // Guards the reads of trame[1] and trame[2] below; STX, "c", "1", ETX gives Statut with '1'.
  if (trame.size() < 3) return a;
  switch (trame[1]) {
    case 'c':
      a.genre = AnalyseTrameInBody::Genre::Statut;
      a.statut = trame[2];
      break;
    case 'u':
      a.genre = AnalyseTrameInBody::Genre::Accuse;
      break;
    case 'd':
      a.genre = AnalyseTrameInBody::Genre::Resultats;
      break;
    default:
      break;
  }
  return a;
}

}  // namespace valdrix
