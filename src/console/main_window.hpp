#pragma once
// The operator console. It only shows the core: every command is posted to the core executor,
// and what the core reports reaches the window as queued calls on the window thread.

#include "host/interfaces.hpp"

#include <QWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;

namespace valdrix {

class Programme;
class TServeurValdrix;

class TfrmPrincipale : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmPrincipale(Programme& programme, QWidget* parent = nullptr);
  ~TfrmPrincipale() override;

  // What the core reports. Window thread only.
  void MontrerEtat(const EtatConsole& etat);
  void MontrerSessions(const CompteSessions& compte);
  void AjouterLigneLog(const QString& ligne);
  // Hides the console behind its notification icon (or minimises it where there is no
  // notification area, so that it can always be found again).
  void MinimiserVersZoneNotification();
  // Shows the console normally and brings it to the front.
  void MontrerAuPremierPlan();

  Application ApplicationChoisie() const;

 signals:
  // The operator confirmed closing: the server is to be closed and the program ends.
  void FermetureConfirmee();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreerControles();
  void DisposerControles();
  void AppliquerTextes();
  void ConnecterCommandes();
  // Runs `commande` on the core thread.
  void Commander(std::function<void(TServeurValdrix&)> commande);
  void OuvrirTest(bool externe, bool kiosque);
  void ConfigurerEcran();
  void CommuterAffichage();
  bool ZoneNotificationDisponible() const;

  Programme& programme_;

  QPushButton* btnDemarrer_ = nullptr;
  QPushButton* btnArreter_ = nullptr;
  QPushButton* btnQuitter_ = nullptr;
  QPushButton* btnFermer_ = nullptr;
  QGroupBox* rgoApplication_ = nullptr;
  QButtonGroup* grpApplication_ = nullptr;
  QRadioButton* rbtApplication_[NOMBRE_APPLICATIONS] = {};
  QLabel* lblInterne_ = nullptr;
  QLabel* lblExterne_ = nullptr;
  QPushButton* btnNormalInterne_ = nullptr;
  QPushButton* btnNormalExterne_ = nullptr;
  QPushButton* btnKioskInterne_ = nullptr;
  QPushButton* btnKioskExterne_ = nullptr;
  QPushButton* btnEcran1_ = nullptr;
  QPushButton* btnEcran2_ = nullptr;
  QPushButton* btnRafraichir_ = nullptr;
  QPushButton* btnConfigurationEcran_ = nullptr;
  QPushButton* btnCommuterAffichage_ = nullptr;
  QCheckBox* cbxRedemarrer_ = nullptr;
  QCheckBox* cbxUnEcran_ = nullptr;
  QGroupBox* grpInformations_ = nullptr;
  QPlainTextEdit* mmoLog_ = nullptr;
  QMenu* mnuLog_ = nullptr;
  QAction* actEffacerLog_ = nullptr;
  QLabel* lblVersion_ = nullptr;
  QSystemTrayIcon* icoNotification_ = nullptr;
};

}  // namespace valdrix
