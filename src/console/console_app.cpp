#include "console/console_app.hpp"

#include "base/log.hpp"
#include "base/stop_signals.hpp"
#include "console/console_face.hpp"
#include "console/main_window.hpp"

#include <QApplication>
#include <QSocketNotifier>

#include <string>
#include <thread>
#include <vector>

namespace valdrix {

namespace {

// The core executor on its own thread, for the life of the object: at the end the server is
// closed on that thread (stop, events, database) and the thread joined.
class CoeurEnCours {
 public:
  explicit CoeurEnCours(Programme& programme)
      : programme_(programme), thread_([&programme] { programme.ExecuterCoeur(); }) {}
  ~CoeurEnCours() {
    programme_.Quitter();
    thread_.join();
  }
  CoeurEnCours(const CoeurEnCours&) = delete;
  CoeurEnCours& operator=(const CoeurEnCours&) = delete;

 private:
  Programme& programme_;
  std::thread thread_;
};

// Keeps the console log lines written before the window exists, until the window takes them.
class SortieEnAttente {
 public:
  SortieEnAttente() {
    InstallerSortieConsole([this](const std::string& ligne) { lignes_.push_back(ligne); });
  }
  ~SortieEnAttente() { InstallerSortieConsole(nullptr); }
  SortieEnAttente(const SortieEnAttente&) = delete;
  SortieEnAttente& operator=(const SortieEnAttente&) = delete;
  // Call once another sink is installed: no line is added afterwards.
  void TransmettreA(TfrmPrincipale& fenetre) {
    for (const auto& ligne : lignes_) fenetre.AjouterLigneLog(QString::fromStdString(ligne));
    lignes_.clear();
  }

 private:
  std::vector<std::string> lignes_;
};

}  // namespace

int ExecuterConsole(int& argc, char** argv, const VerrouInstance& verrou,
                    const Programme::Fabrique& fabrique) {
  const int arret = BloquerSignauxArret();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Valdrix"));
  // Hidden behind its notification icon the console is no closed window: only the operator's
  // confirmed close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  // The configuration and address lines come before the window exists: they wait for it.
  SortieEnAttente enAttente;
  PreparerProgramme();

  Programme programme(fabrique);
  TfrmPrincipale fenetre(programme);
  SortieConsoleInstallee sortie(fenetre);
  enAttente.TransmettreA(fenetre);

  TFaceConsole face(fenetre);
  EcouteReveil reveil(programme.Coeur(), verrou.Socket(), [&face] { face.Montrer(); });
  QObject::connect(&fenetre, &TfrmPrincipale::FermetureConfirmee, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  // A stop asked by the system (the service manager) ends the program as a confirmed close does.
  if (arret >= 0) {
    auto* notificateur = new QSocketNotifier(arret, QSocketNotifier::Read, &application);
    QObject::connect(notificateur, &QSocketNotifier::activated, &application, [arret] {
      ViderSignauxArret(arret);
      // Not quit(): that asks the window to close, and the window asks the operator.
      QCoreApplication::exit(0);
    });
  }

  programme.Preparer(face);
  fenetre.show();
  CoeurEnCours coeur(programme);
  return QApplication::exec();
}

}  // namespace valdrix
