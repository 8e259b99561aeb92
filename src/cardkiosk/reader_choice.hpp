#pragma once
// Which reader a kiosk polls: the machine's PC/SC reader unless the command line
// ("--lecteur clavier", "--lecteur pcsc", "--lecteur pcsc:<part of the reader's name>") or the
// environment variable VALDRIX_LECTEUR (same values) says otherwise.

#include "cardkiosk/card_reader.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valdrix::cardkiosk {

struct ChoixLecteur {
  bool bClavier = false;
  std::string sNomPcsc;  // empty: the first reader
};

// The choice the arguments (then the environment) make; nothing for an unknown value.
std::optional<ChoixLecteur> LireChoixLecteur(const std::vector<std::string>& arguments);

// The reader of a choice. A keyboard wedge filters the application's keys from then on.
std::unique_ptr<CardReader> CreerLecteur(const ChoixLecteur& choix);

}  // namespace valdrix::cardkiosk
