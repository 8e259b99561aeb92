#pragma once
// The start of a card kiosk program, shared by crowdgate and entrylog: "--help", "--version",
// the reader choice, the Qt application, the window made by the program and shown full screen.

#include "cardkiosk/kiosk_window.hpp"

#include <functional>
#include <memory>
#include <string>

namespace valdrix::cardkiosk {

using FabriqueFenetre = std::function<std::unique_ptr<TfrmKiosqueCarte>(
    TOptionsKiosque options, std::unique_ptr<CardReader> lecteur)>;

struct TProgrammeKiosque {
  std::string sProgramme;    // "crowdgate"
  std::string sDescription;  // one line for --help
  int iDernierTexte = 7500;
  FabriqueFenetre fabrique;  // builds the window; the runner calls Demarrer() once it is shown
};

int ExecuterKiosque(int argc, char** argv, const TProgrammeKiosque& programme);

}  // namespace valdrix::cardkiosk
