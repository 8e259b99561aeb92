#include "cardkiosk/kiosk_program.hpp"

#include "base/paths.hpp"
#include "base/system.hpp"
#include "cardkiosk/reader_choice.hpp"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <iostream>
#include <vector>

#include <sys/signalfd.h>
#include <unistd.h>

namespace valdrix::cardkiosk {

namespace {

// The database client installs its own SIGTERM and SIGINT handlers when it connects, which drop
// the connection and leave the program running. Blocked in every thread (the client's too, which
// inherit the mask) and read from a descriptor instead, they close the window as the quit button
// does.
void ArreterSurSignal(QApplication& application) {
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &signaux, nullptr) != 0) return;
  const int fd = signalfd(-1, &signaux, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) return;
  auto* notificateur = new QSocketNotifier(fd, QSocketNotifier::Read, &application);
  QObject::connect(notificateur, &QSocketNotifier::activated, &application, [fd] {
    signalfd_siginfo info{};
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    QApplication::quit();
  });
}

}  // namespace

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
  const auto choix = LireChoixLecteur(arguments);
  if (!choix) {
    std::cerr << programme.sProgramme << ": unknown reader; see --help\n";
    return 2;
  }

  QApplication application(argc, argv);
  ArreterSurSignal(application);
  TOptionsKiosque options;
  options.sProgramme = programme.sProgramme;
  options.iDernierTexte = programme.iDernierTexte;
  options.dossierProgramme = DossierProgramme();
  auto fenetre = programme.fabrique(options, CreerLecteur(*choix));
  fenetre->show();
  // The start sequence may show a modal message: it runs once the event loop turns.
  QTimer::singleShot(0, fenetre.get(), [f = fenetre.get()] { f->Demarrer(); });
  return QApplication::exec();
}

}  // namespace valdrix::cardkiosk
