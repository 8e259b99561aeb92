/*
 * Drives a card kiosk between its home panel and its account panel. A timer polls the reader, and
 * each serial goes through a decision that ignores it, reports it, keeps the current session or
 * opens a new one through the derived program's LireClient. An idle timer calls the program's
 * Reinitialiser, which leads back to the home panel. The displayed card number and the processing
 * mark are the state these steps share. Everything runs on the window's thread, but modal messages
 * run their own event loop, so timers can fire in the middle of a step.
 */
#include "cardkiosk/kiosk_window.hpp"

#include "base/system.hpp"
#include "base/translations.hpp"
#include "cardkiosk/card_decision.hpp"
#include "cardkiosk/kiosk_data.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "cardkiosk/kiosk_texts.hpp"
#include "cardkiosk/message_window.hpp"
#include "db/sql_errors.hpp"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace valdrix::cardkiosk {

namespace {

QString Texte(int id) { return QString::fromStdString(Traductions()[id]); }

// Clears the processing mark on every way out of card processing.
class MarqueTraitement {
 public:
  // Holds a reference, so the marked flag must outlive this object. RetourAccueil may clear the
  // same flag earlier; clearing it twice does no harm.
  explicit MarqueTraitement(bool& marque) : marque_(marque) { marque_ = true; }
  ~MarqueTraitement() { marque_ = false; }
  MarqueTraitement(const MarqueTraitement&) = delete;
  MarqueTraitement& operator=(const MarqueTraitement&) = delete;

 private:
  bool& marque_;
};

}  // namespace

// Timers are only configured here; Demarrer starts the polling and the clock. The hooks are
// virtual and cannot reach the derived program from this constructor, which is why the start
// sequence is a separate call.
TfrmKiosqueCarte::TfrmKiosqueCarte(TOptionsKiosque options, std::unique_ptr<CardReader> lecteur,
                                   QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      lecteur_(std::move(lecteur)),
      pnlAccueil_(new QWidget(this)),
      pnlCompte_(new QWidget(this)),
      imgLogo_(new QLabel(pnlAccueil_)),
      lblInvite_(new QLabel(pnlAccueil_)),
      lblHeure_(new QLabel(pnlAccueil_)),
      lblHeure2_(new QLabel(pnlCompte_)),
      timDetection_(new QTimer(this)),
      timHorloge_(new QTimer(this)),
      timDeconnexion_(new QTimer(this)) {
  setObjectName("frmPrincipale");
  pnlAccueil_->setObjectName("pnlAccueil");
  pnlCompte_->setObjectName("pnlCompte");
  imgLogo_->setObjectName("imgLogo");
  lblInvite_->setObjectName("lblInvite");
  lblHeure_->setObjectName("lblHeure");
  lblHeure2_->setObjectName("lblHeure2");
  timDetection_->setObjectName("timDetection");
  timHorloge_->setObjectName("timHorloge");
  timDeconnexion_->setObjectName("timDeconnexion");

  setAutoFillBackground(true);
  setStyleSheet(
      "#frmPrincipale, #pnlAccueil { background: #12355b; }"
      "#pnlAccueil QLabel, #lblHeure2 { color: #ffffff; }"
      "#lblHeure, #lblHeure2 { font-size: 30px; font-weight: bold; }"
      "#lblInvite { font-size: 44px; font-weight: bold; }");
  pnlAccueil_->setAttribute(Qt::WA_StyledBackground);
  imgLogo_->setAlignment(Qt::AlignCenter);
  lblInvite_->setAlignment(Qt::AlignCenter);
  lblInvite_->setWordWrap(true);
  lblHeure_->setAlignment(Qt::AlignCenter);
  lblHeure2_->setAlignment(Qt::AlignCenter);

  if (options_.bPleinEcran) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) setGeometry(ecran->geometry());
  }
  pnlCompte_->hide();

  timDeconnexion_->setInterval(static_cast<int>(options_.delaiInactivite.count()));
  // Fires once per start, so each new idle period has to be started explicitly.
  timDeconnexion_->setSingleShot(true);
  connect(timDeconnexion_, &QTimer::timeout, this, [this] { Reinitialiser(); });
  timDetection_->setInterval(500);
  connect(timDetection_, &QTimer::timeout, this, &TfrmKiosqueCarte::InterrogerLecteur);
  timHorloge_->setInterval(1000);
  connect(timHorloge_, &QTimer::timeout, this, &TfrmKiosqueCarte::AfficherHeure);
}

TfrmKiosqueCarte::~TfrmKiosqueCarte() = default;

// The log name comes first so that the entries below go to the program's own file, and the texts
// come before the configuration because its failure is logged with one of them. A configuration
// error does not stop the start. Polling runs whether or not the connection succeeds, while the
// clock and ApresConnexion need an open link.
void TfrmKiosqueCarte::Demarrer() {
  DefinirProgrammeLog(options_.sProgramme);
  timDetection_->start();
  const auto dossierLangue =
      options_.dossierLangue.empty() ? std::filesystem::current_path() : options_.dossierLangue;
  ChargerTextesKiosque(Traductions(), LangueUtilisateur(), dossierLangue, options_.iDernierTexte);
  if (const auto erreur = LireFichierConfig(options_.dossierProgramme, config_)) {
    EcrireLog(Traductions()[1226]);
    EcrireLog("LireFichierConfig: " + *erreur);
  }
  lblInvite_->setText(Texte(6707));
  DefinirLibelles();
  ConnecterBase();
  if (lien_.Ouverte()) {
    AfficherHeure();
    timHorloge_->start();
    ApresConnexion();
  }
}

// Reads the centre and its logo in one operation, then registers the station in a writing one. An
// exception from either abandons the link, logs the error and shows it until the operator closes
// the message; Demarrer then tests the link to decide whether to go on.
void TfrmKiosqueCarte::ConnecterBase() {
  lien_.Definir(DefinitionKiosque(config_));
  try {
    TOperationKiosque op(lien_, ModeTransaction::Lecture);
    // A centre code of -1 is replaced by the one found in the database; another value is kept. It
    // must be settled before the logo and the station, which both use it.
    if (config_.CodeCentre == -1) config_.CodeCentre = CentreDeLaBase(op.sql());
    if (const auto logo = LogoCentre(op.sql(), config_.CodeCentre); logo && !logo->empty()) {
      // Data that Qt cannot decode as an image is passed over, and the start goes on without a
      // logo.
      if (logo_.loadFromData(reinterpret_cast<const uchar*>(logo->data()),
                             static_cast<uint>(logo->size()))) {
        DisposerAccueil();
      }
    }
    op.Valider();
    TOperationKiosque ecriture(lien_, ModeTransaction::Ecriture);
    // The procedure creates the station the first time this machine asks.
    if (const auto station = VerifierStation(ecriture.sql(), NomOrdinateur(), config_.CodeCentre,
                                             config_.CheminBrenk)) {
      config_.idStation = *station;
    }
    ecriture.Valider();
  } catch (const std::exception& e) {
    const std::string message = MessageErreurSql(e);
    lien_.Abandonner();
    EcrireLog("ConnecterBase: " + message);
    Message(Texte(5007) + "\n\n" + QString::fromStdString(message), 0);
  }
}

void TfrmKiosqueCarte::InterrogerLecteur() {
  if (!lecteur_) return;
  const auto serie = lecteur_->LireSerie();
  if (serie && !serie->empty()) TraiterSerie(*serie);
}

// The decision is taken from the processing mark, the card on screen and the new serial. An
// ignored serial returns before the idle timer is touched, so repeated polls do not prolong a
// session.
void TfrmKiosqueCarte::TraiterSerie(const std::string& serie) {
  const DecisionCarte decision = DeciderCarte(bTraitementCarte_, idCarte_, serie);
  if (decision.suite == SuiteCarte::Ignoree) return;
  // Without this, the idle timeout could reset the panels from inside the event loop of a message
  // shown below.
  ArreterInactivite();
  // Set only after the decision, which reads the flag: set earlier, this very serial would look
  // like one arriving during processing.
  MarqueTraitement marque(bTraitementCarte_);
  switch (decision.suite) {
    case SuiteCarte::Illisible:
      Message(Texte(5001) + ": " + QString::fromStdString(serie), 3);
      return;
    case SuiteCarte::AEcran:
      // Still the member's session: the idle count goes on from now.
      if (pnlCompte_->isVisible()) DemarrerInactivite();
      return;
    default:
      break;
  }
  AfficherCompte();
  // Recorded before the read, so LireClient and the hooks it leads to already see this card
  // through CarteAffichee.
  idCarte_ = decision.numero;
  try {
    LireClient(decision.numero);
  } catch (const std::exception& e) {
    Message(MessageErreurSql(e), 0);
    // Not left on an empty account that the same card could not reopen: the next poll tries
    // the card again.
    Reinitialiser();
  }
}

void TfrmKiosqueCarte::Message(const QString& texte, int duree) {
  AfficherMessage(this, texte, duree);
}

void TfrmKiosqueCarte::AfficherCompte() {
  pnlAccueil_->hide();
  pnlCompte_->show();
  pnlCompte_->raise();
}

// Clearing the card number makes the next poll treat the same card as a new one.
void TfrmKiosqueCarte::RetourAccueil() {
  ArreterInactivite();
  idCarte_ = 0;
  bTraitementCarte_ = false;
  pnlCompte_->hide();
  pnlAccueil_->show();
}

void TfrmKiosqueCarte::DemarrerInactivite() { timDeconnexion_->start(); }

void TfrmKiosqueCarte::RelancerInactivite() {
  // A stopped timer stays stopped, so a touch cannot start an idle count that processing has
  // suspended.
  if (timDeconnexion_->isActive()) timDeconnexion_->start();
}

void TfrmKiosqueCarte::ArreterInactivite() { timDeconnexion_->stop(); }

void TfrmKiosqueCarte::AfficherHeure() {
  const QString heure = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm");
  lblHeure_->setText(heure);
  lblHeure2_->setText(heure);
}

// Places everything in proportion to the window. At 1920 by 1080 the logo area is 1440 by 486 at
// (240, 108), the invitation 1536 by 180 at (192, 648), and the clock starts 80 pixels above the
// bottom edge, at 1000.
void TfrmKiosqueCarte::DisposerAccueil() {
  const int l = width();
  const int h = height();
  pnlAccueil_->setGeometry(0, 0, l, h);
  pnlCompte_->setGeometry(0, 0, l, h);
  imgLogo_->setGeometry(l / 8, h / 10, l * 3 / 4, h * 45 / 100);
  if (!logo_.isNull()) {
    // Seen from the room: a small logo is enlarged, up to four times, within its area.
    const QSize cadre = imgLogo_->size().boundedTo(logo_.size() * 4);
    // A 200 by 100 logo in a 1440 by 486 area is drawn at 800 by 400, while a 2000 by 1000 one
    // shrinks to 972 by 486. Scaling starts from the stored original each time, so repeated
    // resizing does not degrade it.
    imgLogo_->setPixmap(logo_.scaled(cadre, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  lblInvite_->setGeometry(l / 10, h * 60 / 100, l * 8 / 10, h / 6);
  lblHeure_->setGeometry(0, h - 80, l, 60);
}

void TfrmKiosqueCarte::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  DisposerAccueil();
}

void TfrmKiosqueCarte::closeEvent(QCloseEvent* evenement) {
  // Timers stop before the link is abandoned, so no later tick polls a card or resets a session on
  // it.
  timDetection_->stop();
  timHorloge_->stop();
  timDeconnexion_->stop();
  lien_.Abandonner();
  QWidget::closeEvent(evenement);
}

}  // namespace valdrix::cardkiosk
