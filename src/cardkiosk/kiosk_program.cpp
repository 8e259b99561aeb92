/*
 * Runs a kiosk from command line to exit code. Arguments are settled first, so help, version and a
 * bad reader choice return before Qt starts. Then the stop descriptor, the application, the reader
 * and the window are made in that order, and the window's start sequence is queued for the event
 * loop, whose result is returned.
 */
#include "cardkiosk/kiosk_program.hpp"

#include "base/paths.hpp"
#include "base/stop_signals.hpp"
#include "base/system.hpp"
#include "cardkiosk/reader_choice.hpp"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <iostream>
#include <vector>

namespace valdrix::cardkiosk {

int ExecuterKiosque(int argc, char** argv, const TProgrammeKiosque& programme) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const auto& a : arguments) {
    if (a == "--version") {
      std::cout << programme.sProgramme << " " << VersionProgramme() << "\n";
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::cout << "Usage: " << programme.sProgramme << " [--lecteur pcsc|pcsc:<nom>|clavier]\n"
                << programme.sDescription << "\n\n"
                << "  --lecteur pcsc          the first PC/SC reader of the machine (default)\n"
                << "  --lecteur pcsc:<nom>    the PC/SC reader whose name contains <nom>\n"
                << "  --lecteur clavier       a keyboard-wedge reader (hexadecimal serial, Enter)\n"
                << "The environment variable VALDRIX_LECTEUR takes the same values.\n"
                << "Configuration: brenkKR4.conf, else brenkQ57.conf, in the program's folder.\n";
      return 0;
    }
  }
  // Nothing comes back for a reader value that is unknown or absent after "--lecteur"; the exit
  // code is then 2.
  const auto choix = LireChoixLecteur(arguments);
  if (!choix) {
    std::cerr << programme.sProgramme << ": unknown reader; see --help\n";
    return 2;
  }

  const int arret = BloquerSignauxArret();
  QApplication application(argc, argv);
  // A stop asked by the system closes the window as the quit picture does.
  if (arret >= 0) {
    auto* notificateur = new QSocketNotifier(arret, QSocketNotifier::Read, &application);
    QObject::connect(notificateur, &QSocketNotifier::activated, &application, [arret] {
      ViderSignauxArret(arret);
      QCoreApplication::exit(0);
    });
  }
  TOptionsKiosque options;
  options.sProgramme = programme.sProgramme;
  options.iDernierTexte = programme.iDernierTexte;
  options.dossierProgramme = DossierProgramme();
  // The application must exist by now, since a keyboard reader installs its event filter on it.
  // The window is declared after the application and so is destroyed before it.
  auto fenetre = programme.fabrique(options, CreerLecteur(*choix));
  fenetre->show();
  // The start sequence may show a modal message: it runs once the event loop turns.
  QTimer::singleShot(0, fenetre.get(), [f = fenetre.get()] { f->Demarrer(); });
  return QApplication::exec();
}

}  // namespace valdrix::cardkiosk
