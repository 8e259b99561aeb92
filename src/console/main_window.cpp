/*
 * Builds the console window and links its controls to the server and to the desktop. The
 * constructor creates the controls, lays them out, gives them their texts and connects them, in
 * that order, since each later step uses the pointers set by the first. A click meant for the
 * server becomes a function that Commander posts, while display tools and screen notices run
 * directly on the window thread. State comes back through MontrerEtat, MontrerSessions and
 * AjouterLigneLog, which only change widgets. Hiding, minimising and closing share the
 * notification icon, which is shown while the console is hidden.
 */
#include "console/main_window.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "console/display_tools.hpp"
#include "console/message_timer.hpp"
#include "host/program.hpp"

#include <boost/asio/post.hpp>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace valdrix {

namespace {

// Texts of the five applications, in the order of `Application`.

// A server console runs for months: the oldest lines go rather than the machine's memory.
constexpr int LIGNES_LOG_MAX = 100000;

// Fetches a translated text by its number and converts it from UTF-8, which is what fromStdString
// expects.
QString Texte(int id) { return QString::fromStdString(Traductions()[id]); }

// Creates a button without a caption: AppliquerTextes sets that later. The parent owns the button,
// so the returned pointer must not be deleted by the caller.
QPushButton* Bouton(QWidget* parent, const char* nom) {
  auto* bouton = new QPushButton(parent);
  bouton->setObjectName(QString::fromLatin1(nom));
  return bouton;
}

}  // namespace

TfrmPrincipale::TfrmPrincipale(Programme& programme, QWidget* parent)
    : QWidget(parent), programme_(programme) {
  setObjectName(QStringLiteral("frmPrincipale"));
  setWindowTitle(QStringLiteral("Valdrix"));
  CreerControles();
  DisposerControles();
  AppliquerTextes();
  ConnecterCommandes();
  cbxUnEcran_->setChecked(ConfigInterface().EcranUnique);
  // A default state sets the buttons until the core reports its own.
  MontrerEtat(EtatConsole{});
  // This call also gives the radio buttons their first captions, which AppliquerTextes does not
  // set.
  MontrerSessions(CompteSessions{});
}

// The raw pointers need no delete: each control has the window, or a widget inside it, as its Qt
// parent and is destroyed with it.
TfrmPrincipale::~TfrmPrincipale() = default;

void TfrmPrincipale::CreerControles() {
  btnDemarrer_ = Bouton(this, "btnDemarrer");
  btnArreter_ = Bouton(this, "btnArreter");
  btnQuitter_ = Bouton(this, "btnQuitter");
  btnFermer_ = Bouton(this, "btnFermer");

  rgoApplication_ = new QGroupBox(this);
  rgoApplication_->setObjectName(QStringLiteral("rgoApplication"));
  grpApplication_ = new QButtonGroup(rgoApplication_);
  for (int i = 0; i < NOMBRE_APPLICATIONS; ++i) {
    rbtApplication_[i] = new QRadioButton(rgoApplication_);
    rbtApplication_[i]->setObjectName(QStringLiteral("rgoApplicationItem%1").arg(i));
    // The id given to the button is its index, and ApplicationChoisie casts that id straight to
    // `Application`. The buttons must therefore stay in the order of that enumeration, as must
    // TEXTE_APPLICATION, which MontrerSessions reads with the same index.
    grpApplication_->addButton(rbtApplication_[i], i);
  }
  // The group is exclusive by default, so once one button is checked a click can move the choice
  // but not clear it.
  rbtApplication_[0]->setChecked(true);

  lblInterne_ = new QLabel(this);
  lblExterne_ = new QLabel(this);
  btnNormalInterne_ = Bouton(this, "btnNormalInterne");
  btnNormalExterne_ = Bouton(this, "btnNormalExterne");
  btnKioskInterne_ = Bouton(this, "btnKioskInterne");
  btnKioskExterne_ = Bouton(this, "btnKioskExterne");

  btnEcran1_ = Bouton(this, "btnEcran1");
  btnEcran2_ = Bouton(this, "btnEcran2");
  btnRafraichir_ = Bouton(this, "btnRafraichir");
  btnRafraichir_->setMaximumWidth(btnRafraichir_->fontMetrics().horizontalAdvance(QStringLiteral("??")) * 3);
  btnConfigurationEcran_ = Bouton(this, "btnConfigurationEcran");
  btnCommuterAffichage_ = Bouton(this, "btnCommuterAffichage");

  cbxRedemarrer_ = new QCheckBox(this);
  cbxRedemarrer_->setObjectName(QStringLiteral("cbxRedemarrer"));
  cbxUnEcran_ = new QCheckBox(this);
  cbxUnEcran_->setObjectName(QStringLiteral("cbxUnEcran"));

  grpInformations_ = new QGroupBox(this);
  grpInformations_->setObjectName(QStringLiteral("grpInformations"));
  mmoLog_ = new QPlainTextEdit(grpInformations_);
  mmoLog_->setObjectName(QStringLiteral("mmoLog"));
  mmoLog_->setReadOnly(true);
  mmoLog_->setMaximumBlockCount(LIGNES_LOG_MAX);
  // With this policy the log emits customContextMenuRequested instead of opening its standard
  // menu; ConnecterCommandes answers it with mnuLog_.
  mmoLog_->setContextMenuPolicy(Qt::CustomContextMenu);
  mnuLog_ = new QMenu(this);
  mnuLog_->setObjectName(QStringLiteral("mnuLog"));
  actEffacerLog_ = mnuLog_->addAction(QStringLiteral("Effacer log"));
  actEffacerLog_->setObjectName(QStringLiteral("actEffacerLog"));
  lblVersion_ = new QLabel(grpInformations_);
  lblVersion_->setObjectName(QStringLiteral("lblVersion"));
  lblVersion_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // A tray icon stays invisible until show() is called, which MinimiserVersZoneNotification does.
  icoNotification_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
  icoNotification_->setObjectName(QStringLiteral("icoNotification"));
  setWindowIcon(icoNotification_->icon());
}

// Layouts built with a widget install themselves on it. The others have no owner until addLayout
// hands them to an enclosing layout, so a new row must also be added to `principal`.
void TfrmPrincipale::DisposerControles() {
  auto* haut = new QHBoxLayout;
  haut->addWidget(btnDemarrer_);
  haut->addWidget(btnArreter_);
  haut->addStretch();
  haut->addWidget(btnFermer_);
  haut->addWidget(btnQuitter_);

  auto* applications = new QVBoxLayout(rgoApplication_);
  for (auto* item : rbtApplication_) applications->addWidget(item);

  auto* tests = new QGridLayout;
  tests->addWidget(lblInterne_, 0, 0);
  tests->addWidget(btnNormalInterne_, 0, 1);
  tests->addWidget(btnKioskInterne_, 0, 2);
  tests->addWidget(lblExterne_, 1, 0);
  tests->addWidget(btnNormalExterne_, 1, 1);
  tests->addWidget(btnKioskExterne_, 1, 2);
  // Row 2 is empty and takes the spare height, which keeps the two rows of test buttons together
  // at the top beside the taller application box.
  tests->setRowStretch(2, 1);

  auto* milieu = new QHBoxLayout;
  milieu->addWidget(rgoApplication_);
  milieu->addLayout(tests, 1);

  auto* ecrans = new QHBoxLayout;
  ecrans->addWidget(btnEcran1_);
  ecrans->addWidget(btnEcran2_);
  ecrans->addWidget(btnRafraichir_);
  ecrans->addStretch();
  ecrans->addWidget(btnConfigurationEcran_);
  ecrans->addWidget(btnCommuterAffichage_);

  auto* informations = new QVBoxLayout(grpInformations_);
  informations->addWidget(mmoLog_);
  informations->addWidget(lblVersion_);

  auto* principal = new QVBoxLayout(this);
  principal->addLayout(haut);
  principal->addLayout(milieu);
  principal->addLayout(ecrans);
  principal->addWidget(cbxRedemarrer_);
  principal->addWidget(cbxUnEcran_);
  // The stretch of 1 gives the log box the extra height when the window grows; the rows above have
  // none.
  principal->addWidget(grpInformations_, 1);
  resize(720, 600);
}

// Sets the captions that do not change while the console runs. The numbers are keys of
// Traductions(); the application captions carry a session count and belong to MontrerSessions.
void TfrmPrincipale::AppliquerTextes() {
  btnDemarrer_->setText(Texte(3237));
  btnArreter_->setText(Texte(200));
  btnQuitter_->setText(Texte(1818));
  btnFermer_->setText(Texte(2801));
  rgoApplication_->setTitle(Texte(5109));
  lblInterne_->setText(Texte(4450));
  lblExterne_->setText(Texte(5332));
  const QString executer = Texte(2875);
  const QString kiosque = executer + QStringLiteral(" (") + Texte(6355) + QStringLiteral(")");
  btnNormalInterne_->setText(executer);
  btnNormalExterne_->setText(executer);
  btnKioskInterne_->setText(kiosque);
  btnKioskExterne_->setText(kiosque);
  // The screen captions are also the text of the notice shown on that screen, because the click
  // handlers read them back from the buttons.
  btnEcran1_->setText(Texte(3111) + QStringLiteral(" 1"));
  btnEcran2_->setText(Texte(3111) + QStringLiteral(" 2"));
  btnRafraichir_->setText(QStringLiteral("?"));
  btnConfigurationEcran_->setText(Texte(6573));
  btnCommuterAffichage_->setText(Texte(6574));
  cbxRedemarrer_->setText(QStringLiteral("Redémarrer les connexions à 3:00 du matin"));
  cbxUnEcran_->setText(
      QStringLiteral("Redémarrer la borne si le système ne comporte qu'un écran"));
  grpInformations_->setTitle(Texte(1138));
  lblVersion_->setText(QString::fromStdString(VersionProgramme()));
  icoNotification_->setToolTip(Texte(5757));
}

// Passing `this` as context ties each lambda to the window: Qt drops the connection when the
// window is destroyed, so no handler runs on a dead object.
void TfrmPrincipale::ConnecterCommandes() {
  connect(btnDemarrer_, &QPushButton::clicked, this,
          [this] { Commander([](TServeurValdrix& s) { s.DemarrerInterface(true); }); });
  connect(btnArreter_, &QPushButton::clicked, this,
          [this] { Commander([](TServeurValdrix& s) { s.ArreterInterface(); }); });
  // Quitting goes through close(), so closeEvent asks its question first, as it does for the title
  // bar's close button.
  connect(btnQuitter_, &QPushButton::clicked, this, &QWidget::close);
  // This button only puts the console out of sight; the server is not told anything.
  connect(btnFermer_, &QPushButton::clicked, this, [this] { MinimiserVersZoneNotification(); });

  connect(btnNormalInterne_, &QPushButton::clicked, this, [this] { OuvrirTest(false, false); });
  connect(btnNormalExterne_, &QPushButton::clicked, this, [this] { OuvrirTest(true, false); });
  connect(btnKioskInterne_, &QPushButton::clicked, this, [this] { OuvrirTest(false, true); });
  connect(btnKioskExterne_, &QPushButton::clicked, this, [this] { OuvrirTest(true, true); });

  // Monitors count from 0, so button 1 names monitor 0 and button 2 names monitor 1. The notice
  // stays for 5 seconds, and the handler returns only once it is closed.
  connect(btnEcran1_, &QPushButton::clicked, this,
          [this] { AfficherMessageTemporaire(btnEcran1_->text(), 5, 0); });
  connect(btnEcran2_, &QPushButton::clicked, this,
          [this] { AfficherMessageTemporaire(btnEcran2_->text(), 5, 1); });
  connect(btnRafraichir_, &QPushButton::clicked, this,
          [this] { Commander([](TServeurValdrix& s) { s.RafraichirEcrans(); }); });
  connect(btnConfigurationEcran_, &QPushButton::clicked, this, [this] { ConfigurerEcran(); });
  connect(btnCommuterAffichage_, &QPushButton::clicked, this, [this] { CommuterAffichage(); });

  // `clicked`, not `toggled`: ticking the box from the configuration is not an operator command.
  connect(cbxRedemarrer_, &QCheckBox::clicked, this, [this](bool coche) {
    // The tick is captured by value because the function runs later, after this handler has
    // returned.
    Commander([coche](TServeurValdrix& s) { s.DefinirRedemarrage(coche); });
  });
  connect(cbxUnEcran_, &QCheckBox::clicked, this, [this](bool coche) {
    Commander([coche](TServeurValdrix& s) { s.DefinirUnEcran(coche); });
  });

  connect(mmoLog_, &QPlainTextEdit::customContextMenuRequested, this,
          [this](const QPoint& position) { mnuLog_->popup(mmoLog_->mapToGlobal(position)); });
  // Clearing empties the displayed text only; it goes straight to the widget and involves no
  // command.
  connect(actEffacerLog_, &QAction::triggered, mmoLog_, &QPlainTextEdit::clear);

  connect(icoNotification_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason raison) {
            // Other activations, such as a single click, are ignored.
            if (raison == QSystemTrayIcon::DoubleClick) MontrerAuPremierPlan();
          });
}

// Returns at once, without waiting for the command or learning its result. The lambda holds a
// reference to the Programme and not to the window, so a command still queued when the window goes
// does not touch it; the Programme must outlive the queue. Commands must not touch widgets, since
// they run off the window thread, and must capture what they need by value.
void TfrmPrincipale::Commander(std::function<void(TServeurValdrix&)> commande) {
  boost::asio::post(programme_.Coeur(), [&programme = programme_, commande = std::move(commande)] {
    commande(programme.Serveur());
  });
}

Application TfrmPrincipale::ApplicationChoisie() const {
  const int choix = grpApplication_->checkedId();
  // checkedId() is -1 when no button is checked; the first application is used then.
  return static_cast<Application>(choix >= 0 ? choix : 0);
}

void TfrmPrincipale::OuvrirTest(bool externe, bool kiosque) {
  // The choice is read here, on the window thread, before posting. Moving the radio button
  // afterwards does not change a test already queued.
  const Application application = ApplicationChoisie();
  Commander([application, externe, kiosque](TServeurValdrix& s) {
    s.OuvrirTest(application, externe, kiosque);
  });
}

// Runs on the window thread, without Commander, as no server state is involved. A failure is
// written to the log and opens no dialog.
void TfrmPrincipale::ConfigurerEcran() {
  if (!LancerCommandeAffichage(CommandesConfigurationEcran())) {
    Log(Traductions()[6573] + ": aucun outil de réglage de l'affichage n'est disponible sur ce poste.");
  }
}

void TfrmPrincipale::CommuterAffichage() {
  if (!LancerCommandeAffichage(CommandesCommutationAffichage())) {
    Log(Traductions()[6574] + ": aucun outil de réglage de l'affichage n'est disponible sur ce poste.");
  }
  // The refresh is posted whether or not a tool was started, so the server looks at its screens
  // again in both cases.
  Commander([](TServeurValdrix& s) { s.RafraichirEcrans(); });
}

// Changes only which buttons can be pressed. The four test buttons share one flag, and the second
// screen button has its own; the first screen button, the refresh button and the two that hide or
// quit stay as they are.
void TfrmPrincipale::MontrerEtat(const EtatConsole& etat) {
  btnDemarrer_->setEnabled(etat.bDemarrer);
  btnArreter_->setEnabled(etat.bArreter);
  for (auto* test : {btnNormalInterne_, btnNormalExterne_, btnKioskInterne_, btnKioskExterne_}) {
    test->setEnabled(etat.bTests);
  }
  btnEcran2_->setEnabled(etat.bEcran2);
}

void TfrmPrincipale::MontrerSessions(const CompteSessions& compte) {
  for (int i = 0; i < NOMBRE_APPLICATIONS; ++i) {
    // arg() applies to the suffix alone, so a percent sign in the translated name is left
    // untouched. A count of 3 gives the name followed by " (3)".
    rbtApplication_[i]->setText(Texte(TEXTE_APPLICATION[i]) +
                                QStringLiteral(" (%1)").arg(compte[static_cast<std::size_t>(i)]));
  }
}

// The line is added as plain text in its own paragraph, so markup in a message appears literally
// instead of being interpreted.
void TfrmPrincipale::AjouterLigneLog(const QString& ligne) { mmoLog_->appendPlainText(ligne); }

bool TfrmPrincipale::ZoneNotificationDisponible() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TfrmPrincipale::MinimiserVersZoneNotification() {
  if (ZoneNotificationDisponible()) {
    hide();
    // Without a notification area a hidden window could not be reached again, so it goes to the
    // task bar instead. The resulting changeEvent makes the same availability test and does not
    // call back here.
    icoNotification_->show();
  } else {
    showMinimized();
  }
}

void TfrmPrincipale::MontrerAuPremierPlan() {
  icoNotification_->hide();
  // showNormal also clears the minimised state. A console hidden by changeEvent was minimised
  // first, and a plain show() would bring it back minimised.
  showNormal();
  raise();
  activateWindow();
}

// Turns the window manager's own minimise button into the same hiding as btnFermer_, when there is
// a notification area.
void TfrmPrincipale::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && isMinimized() &&
      ZoneNotificationDisponible()) {
    // Hiding from inside the state change confuses some window managers: done right after.
    QTimer::singleShot(0, this, [this] {
      // The state is tested again because the window may have been restored before the timer
      // fired; hiding it then would undo that.
      if (isMinimized()) MinimiserVersZoneNotification();
    });
  }
  QWidget::changeEvent(event);
}

// Every close request ends here, and No is the default so that a stray Enter does not stop the
// server.
void TfrmPrincipale::closeEvent(QCloseEvent* event) {
  QMessageBox question(QMessageBox::Question, windowTitle(), Texte(2333),
                       QMessageBox::Yes | QMessageBox::No, this);
  question.setDefaultButton(QMessageBox::No);
  // Qt's own captions would be English: the console speaks the club's language.
  question.button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
  question.button(QMessageBox::No)->setText(QStringLiteral("Non"));
  // Anything other than Yes, including dismissing the question, keeps the console open.
  if (question.exec() != QMessageBox::Yes) {
    event->ignore();
    return;
  }
  event->accept();
  // The icon is hidden before the signal, so none stays in the notification area while the program
  // ends. Ending it is left to whoever receives FermetureConfirmee.
  icoNotification_->hide();
  emit FermetureConfirmee();
}

}  // namespace valdrix
