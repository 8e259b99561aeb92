#include "console/console_face.hpp"

#include "base/config.hpp"
#include "console/main_window.hpp"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace valdrix {

namespace {

// Runs `action` on the window thread, after what is already queued there. When the window is
// gone first, Qt drops the call with it.
template <class Action>
void SurFenetre(TfrmPrincipale& fenetre, Action action) {
  QMetaObject::invokeMethod(&fenetre, std::move(action), Qt::QueuedConnection);
}

}  // namespace

TFaceConsole::TFaceConsole(TfrmPrincipale& fenetre) : fenetre_(fenetre) {
  CompterEcrans();
  // When a monitor goes, the list still holds it while the signal is delivered: count after.
  QObject::connect(qApp, &QGuiApplication::screenAdded, &gardien_, [this] { CompterEcrans(); },
                   Qt::QueuedConnection);
  QObject::connect(qApp, &QGuiApplication::screenRemoved, &gardien_, [this] { CompterEcrans(); },
                   Qt::QueuedConnection);
}

void TFaceConsole::CompterEcrans() {
  nombreEcrans_.store(static_cast<int>(QGuiApplication::screens().size()));
}

void TFaceConsole::MontrerEtat(const EtatConsole& etat) {
  SurFenetre(fenetre_, [f = &fenetre_, etat] { f->MontrerEtat(etat); });
}

void TFaceConsole::MontrerSessions(const CompteSessions& compte) {
  SurFenetre(fenetre_, [f = &fenetre_, compte] { f->MontrerSessions(compte); });
}

void TFaceConsole::Minimiser() {
  SurFenetre(fenetre_, [f = &fenetre_] { f->MinimiserVersZoneNotification(); });
}

void TFaceConsole::Montrer() {
  SurFenetre(fenetre_, [f = &fenetre_] { f->MontrerAuPremierPlan(); });
}

void TFaceConsole::AfficherEcranVideo() {
  // The configuration is read here, on the core thread that writes it; the window is made on
  // the window thread, through the guard, which lives and dies with the face.
  const std::int32_t iCodeCentre = ConfigInterface().iCodeCentre;
  QMetaObject::invokeMethod(
      &gardien_, [this, iCodeCentre] { ecranVideo_.Afficher(&fenetre_, iCodeCentre); },
      Qt::QueuedConnection);
}

void TFaceConsole::LibererEcranVideo() {
  QMetaObject::invokeMethod(&gardien_, [this] { ecranVideo_.Liberer(); }, Qt::QueuedConnection);
}

ConsoleSink SortieVersConsole(TfrmPrincipale& fenetre) {
  return [f = &fenetre](const std::string& ligne) {
    SurFenetre(*f, [f, texte = QString::fromStdString(ligne)] { f->AjouterLigneLog(texte); });
  };
}

SortieConsoleInstallee::SortieConsoleInstallee(TfrmPrincipale& fenetre) {
  InstallerSortieConsole(SortieVersConsole(fenetre));
}

SortieConsoleInstallee::~SortieConsoleInstallee() { InstallerSortieConsole(nullptr); }

}  // namespace valdrix
