/*
 * Drives the second screen: advertising pictures or a clock while idle, and one video at a time
 * from the planning or from a kiosk. TimerPlayer reads the planning and queues a video; Lancer
 * checks and prepares it, then Lancement, an optional countdown and Jouer follow from timers.
 * Whatever ends a video leads to ArreterFilm, which frees the players, returns to the advertising
 * and starts the scheduler again. bVideoEnCours_ is the flag that keeps a second launch out. Kiosk
 * requests do not touch the window directly: TAffichageVideo posts them to its thread.
 */
#include "video/video_window.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "db/transaction.hpp"
#include "video/video_timer.hpp"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QVideoWidget>
#include <QWindow>

#include <cctype>
#include <filesystem>

namespace valdrix {

namespace {

void Journaliser(const std::string& texte) {
  Log(texte);
  EcrireFichierLog(texte);
}

// The error_code form does not throw on an unreadable path. A folder or an empty name counts as
// absent.
bool Existe(const std::string& fichier) {
  std::error_code ec;
  return !fichier.empty() && std::filesystem::is_regular_file(fichier, ec);
}

// Gives the time as a fraction of a day: 18:00 is 64800000 ms, hence 0.75.
DateHeure HeureDeQTime(const QTime& t) { return DateHeure(t.msecsSinceStartOfDay() / 86400000.0); }

bool EstLocale(int iFournisseur) {
  return iFournisseur == VIDEO_LOCALE_DECOMPTE || iFournisseur == VIDEO_LOCALE;
}

}  // namespace

// Builds the readers used when none were set beforehand. Each opens its own read transaction when
// it is called, not here, so none stays open between two ticks of the scheduler.
SourcesEcranVideo SourcesBase(std::int32_t iCodeCentre) {
  SourcesEcranVideo s;
  s.borne = [] {
    TOperation op(ModeTransaction::Lecture);
    std::string nom = NomOrdinateur();
    for (auto& c : nom) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return LireBorneEcran(op.sql(), AdresseIPLocale(""), nom);
  };
  s.publicites = [iCodeCentre] {
    std::vector<TEnr_LignePublicite> lignes;
    {
      // The inner block ends the transaction before the pictures are written to disk, so slow
      // files do not hold it open.
      TOperation op(ModeTransaction::Lecture);
      lignes = LireLignesPublicite(op.sql(), iCodeCentre);
    }
    return ExporterPublicites(lignes, ConfigInterface().sCheminTemporaire);
  };
  s.prochaine = [](std::int32_t iJourBit, std::int64_t idBorne, DateHeure heure) {
    TOperation op(ModeTransaction::Lecture);
    return LireProchaineVideo(op.sql(), iJourBit, idBorne, heure);
  };
  return s;
}

TfrmVideoHDMI::TfrmVideoHDMI(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      lblImage_(new QLabel(this)),
      lblHorloge_(new QLabel(this)),
      frmTimer_(new TfrmVideoTimer(this)) {
  setObjectName("frmVideoHDMI");
  setWindowTitle("Valdrix vidéo");
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::BlankCursor);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);

  lblImage_->setObjectName("imgPublicite");
  lblImage_->setAlignment(Qt::AlignCenter);
  lblImage_->hide();
  lblHorloge_->setObjectName("lblHorloge");
  lblHorloge_->setAlignment(Qt::AlignCenter);
  lblHorloge_->hide();
  // The labels refuse the focus so that keys reach the window, whose handlers swallow them.
  for (QWidget* w : {static_cast<QWidget*>(lblImage_), static_cast<QWidget*>(lblHorloge_)})
    w->setFocusPolicy(Qt::NoFocus);

  // These timers fire once, and the code that handles them decides whether to start them again.
  // Only the launch countdown repeats by itself.
  for (QTimer* t : {&timPlayer_, &timLancement_, &timProcess_, &timPublicite_})
    t->setSingleShot(true);
  timDecompte_.setInterval(1000);
  // A zero interval runs Lancement from the event loop, after Lancer has returned to its caller.
  timLancement_.setInterval(0);
  connect(&timPlayer_, &QTimer::timeout, this, [this] { TimerPlayer(); });
  connect(&timLancement_, &QTimer::timeout, this, [this] { Lancement(); });
  connect(&timDecompte_, &QTimer::timeout, this, [this] { Decompte(); });
  connect(&timProcess_, &QTimer::timeout, this, [this] { SurveillerLecteur(); });
  connect(&timPublicite_, &QTimer::timeout, this, [this] { RotationPublicite(); });
}

// Ends the external player and frees the Qt one while the window's members still exist. No stop is
// signalled to a kiosk here; TEcranVideoConsole::Liberer calls ArreterFilm beforehand for that.
TfrmVideoHDMI::~TfrmVideoHDMI() {
  lstPublicite_.clear();
  timProcess_.stop();
  lecteurExterne_.Terminer();
  LibererLecture();
}

QDateTime TfrmVideoHDMI::Maintenant() const {
  return horloge_ ? horloge_() : QDateTime::currentDateTime();
}

int TfrmVideoHDMI::DelaiPlanificateurMs() const {
  return timPlayer_.isActive() ? timPlayer_.interval() : -1;
}

float TfrmVideoHDMI::VolumeLecture() const { return sortieAudio_ ? sortieAudio_->volume() : -1.0f; }

// Puts the window back to idle, finds its kiosk, loads the advertising and gives the scheduler its
// first tick one second later.
void TfrmVideoHDMI::InitialiserFenetre(std::int32_t idCentre) {
  iCodeCentre_ = idCentre;
  prochaine_ = TEnr_ProchaineVideo{};
  bVideoEnCours_ = false;
  bVideoTerminee_ = false;
  iVideo_Fournisseur_ = VIDEO_LOCALE_DECOMPTE;
  lstPublicite_.clear();
  iIndicePublicite_ = -1;
  lblImage_->hide();
  lblHorloge_->hide();
  // Sources already set are kept; the database ones are just the default.
  if (!sources_.borne) sources_ = SourcesBase(idCentre);

  idBorneActive_ = -1;
  // A failed lookup leaves the kiosk at -1 and is logged. The window carries on, so the
  // advertising can still be shown.
  try {
    idBorneActive_ = sources_.borne();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InitialiserFenetre: ") + e.what());
  }
  // A seed set beforehand is kept, which makes the order of the pictures repeatable.
  if (!bGraineFixee_) generateur_.seed(std::random_device{}());
  ChargerPublicite();
  timPlayer_.start(1000);
}

void TfrmVideoHDMI::ChargerPublicite() {
  // The list is emptied first, so a failed read leaves it empty and the rotation falls back to the
  // clock.
  lstPublicite_.clear();
  try {
    lstPublicite_ = sources_.publicites();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("LirePublicite: ") + e.what());
  }
  RotationPublicite();
}

// With a single screen the video shares it. With more, it takes screen 1 when the operator's
// window is on screen 0, and screen 0 otherwise. Without an operator window, the primary screen
// stands for the operator's. Null means that no screen is connected.
QScreen* TfrmVideoHDMI::EcranCible() const {
  const auto ecrans = QGuiApplication::screens();
  if (ecrans.isEmpty()) return nullptr;
  if (ecrans.size() < 2) return ecrans.first();
  QScreen* console =
      fenetreOperateur_ ? fenetreOperateur_->screen() : QGuiApplication::primaryScreen();
  return console == ecrans.at(0) ? ecrans.at(1) : ecrans.at(0);
}

void TfrmVideoHDMI::MontrerPleinEcran() {
  QScreen* ecran = EcranCible();
  if (!ecran) return;
  // A widget has no window handle until its native window exists, and the handle is needed to
  // choose the screen before going full screen.
  if (!windowHandle()) create();
  if (windowHandle()->screen() != ecran) windowHandle()->setScreen(ecran);
  setGeometry(ecran->geometry());
  showFullScreen();
}

void TfrmVideoHDMI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lblImage_->setGeometry(rect());
  lblHorloge_->setGeometry(rect());
  if (vwVideo_) vwVideo_->setGeometry(rect());
  QFont police = lblHorloge_->font();
  police.setPixelSize(std::max(24, height() / 4));
  police.setBold(true);
  lblHorloge_->setFont(police);
  if (iIndicePublicite_ >= 0 && iIndicePublicite_ < NombrePublicites() && lblImage_->isVisible()) {
    // The picture is read again from its file rather than scaled from the pixmap on show, which
    // would lose detail at each resize. The index test above covers -1, before the first picture,
    // and a list that has become shorter.
    const QPixmap image(QString::fromStdString(lstPublicite_[iIndicePublicite_].sImage));
    if (!image.isNull())
      lblImage_->setPixmap(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

// Accepting the event ends its journey: the key has no effect.
void TfrmVideoHDMI::keyPressEvent(QKeyEvent* event) { event->accept(); }
void TfrmVideoHDMI::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

bool TfrmVideoHDMI::eventFilter(QObject* objet, QEvent* event) {
  // The club's members must not pause or drive the video: keys and clicks go nowhere.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return QWidget::eventFilter(objet, event);
  }
}

// Shows the next picture, or the time when there is none, and sets the timer for its own next
// call. It is also called directly, so it stops the timer first.
void TfrmVideoHDMI::RotationPublicite() {
  timPublicite_.stop();
  if (lstPublicite_.empty()) {
    lblImage_->hide();
    lblHorloge_->setText(Maintenant().time().toString("hh:mm:ss"));
    lblHorloge_->show();
    lblHorloge_->raise();
    // While the clock shows, this also brings the window back to the screen's size if the two have
    // come to differ.
    if (QScreen* ecran = screen(); ecran && isVisible() && size() != ecran->size())
      setGeometry(ecran->geometry());
    timPublicite_.start(1000);
    return;
  }
  lblHorloge_->hide();
  lblImage_->show();
  lblImage_->raise();
  const int indice = ChoisirPublicite(NombrePublicites(), iIndicePublicite_, generateur_);
  const TEnr_Publicite& pub = lstPublicite_[indice];
  // A picture file that is missing leaves the display as it was and is passed over after one
  // second.
  int intervalle = 1000;
  if (Existe(pub.sImage)) {
    const QPixmap image(QString::fromStdString(pub.sImage));
    if (image.isNull()) {
      EcrireFichierLog("Publicité: " + pub.sImage);
    } else {
      lblImage_->setPixmap(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // A picture stored without a display time would make the rotation spin: a second at least.
    intervalle = std::max(1000, DureeAffichageMs(pub.dtDuree));
  }
  // The index is recorded even when the picture did not load, so the next draw moves to another
  // one if there is another.
  iIndicePublicite_ = indice;
  timPublicite_.start(intervalle);
}

// One tick does the first thing that applies: leave a running video alone, start the queued one,
// or read the planning and set the next tick. A finished video is cleared away beforehand.
void TfrmVideoHDMI::TimerPlayer() {
  timPlayer_.stop();
  // FinVideo merely raises this flag, so the video still counts as running until here. ArreterFilm
  // lowers both flags and the tick goes on.
  if (bVideoTerminee_) ArreterFilm();
  // The timer is not started again here; the end of the video does that. A planned video already
  // queued stays in prochaine_ and gets its turn afterwards.
  if (bVideoEnCours_) return;
  bVideoTerminee_ = false;

  if (prochaine_.idVideo != -1) {
    // The queue is emptied before the launch, so a video that cannot start is not tried again: one
    // second later the planning is read anew. After a successful launch the timer rests until the
    // video ends.
    const TEnr_ProchaineVideo video = prochaine_;
    prochaine_ = TEnr_ProchaineVideo{};
    if (!LancerFilm(QString::fromStdString(video.sFichier), video.iFournisseur, -1))
      timPlayer_.start(1000);
    return;
  }

  // This delay also holds when the query throws, so the scheduler survives a database failure and
  // tries again after 300 seconds.
  int delai = DELAI_PLANNING_SECONDES;
  try {
    const QDateTime maintenant = Maintenant();
    const DateHeure heure = HeureDeQTime(maintenant.time());
    const auto ligne =
        sources_.prochaine(BitJour(maintenant.date().dayOfWeek()), idBorneActive_, heure);
    const DecisionPlanning d = DeciderPlanning(heure, ligne, Existe);
    switch (d.etat) {
      case DecisionPlanning::Etat::Aucune:
        Log(d.sMessage);
        break;
      case DecisionPlanning::Etat::Lointaine:
      case DecisionPlanning::Etat::Introuvable:
        Journaliser(d.sMessage);
        break;
      case DecisionPlanning::Etat::EnFile:
        // Nothing plays yet. The timer is set to the planned start, and the tick that comes then
        // finds the queue filled.
        prochaine_ = d.video;
        Log(d.sMessage);
        break;
    }
    delai = d.iDelaiSecondes;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TimerPlayerTimer: ") + e.what());
  }
  // A start within the second fires at once.
  timPlayer_.start(delai * 1000);
}

// A planned video has no requesting kiosk, so the link may be null and nobody is told.
void TfrmVideoHDMI::Signaler(const std::shared_ptr<LienVideoBorne>& lien, int statut) {
  if (lien) lien->SignalerStatut(statut);
}

bool TfrmVideoHDMI::LancerFilm(const QString& sFichier, int iFournisseur, int iVolume) {
  return Lancer(nullptr, sFichier, iFournisseur, iVolume);
}

void TfrmVideoHDMI::LancerPourBorne(std::shared_ptr<LienVideoBorne> lien,
                                    const TEnr_VideoActive& video) {
  // A request without a link, or from a kiosk whose index is negative, is dropped without a
  // status.
  if (!lien || lien->IndiceBorne() < 0) return;
  Lancer(std::move(lien), QString::fromStdString(video.sFilm), video.iFournisseur, video.iVolume);
}

// The index is not used: the stop applies to the video on the screen, a planned one included.
void TfrmVideoHDMI::ArreterPourBorne(int) {
  if (bVideoEnCours_) ArreterFilm();
}

void TfrmVideoHDMI::VolumePourBorne(int, int iVolume) {
  // Only the screen's own playback has a volume here; the external players keep theirs.
  if (!bVideoEnCours_ || !EstLocale(iVideo_Fournisseur_) || !sortieAudio_) return;
  // The clamp comes first because VolumeLineaire takes a negative level for full volume: -5 must
  // become 0, silence, and not 1.0.
  sortieAudio_->setVolume(VolumeLineaire(std::clamp(iVolume, 0, 100)));
}

// Checks a request, prepares the Qt player if one is needed and marks the screen busy; the picture
// comes later, through Lancement. False means the request was refused before any playback state
// changed, so a running video goes on undisturbed.
bool TfrmVideoHDMI::Lancer(std::shared_ptr<LienVideoBorne> demandeur, const QString& sFichier,
                           int iFournisseur, int iVolume) {
  if (isVisible()) MontrerPleinEcran();
  if (bVideoEnCours_) {
    Journaliser("LancerFilm: vidéo en cours d'exécution");
    Signaler(demandeur, VIDEO_OCCUPEE);
    return false;
  }
  const std::string fichier = sFichier.toStdString();
  // A VIDEO_DIFFUSEE source may be a network address, so it is not looked for on disk.
  if (iFournisseur != VIDEO_DIFFUSEE && !Existe(fichier)) {
    Journaliser("LancerFilm: fichier non trouvé");
    Signaler(demandeur, VIDEO_ECHEC);
    return false;
  }
  iVideo_Fournisseur_ = iFournisseur;
  sVideo_Fichier_ = sFichier;
  // The other providers play in an external process, which Jouer starts once the countdown is
  // over.
  if (iFournisseur == VIDEO_DIFFUSEE || EstLocale(iFournisseur)) {
    LibererLecture();
    lecteur_ = new QMediaPlayer(this);
    vwVideo_ = new QVideoWidget(this);
    vwVideo_->setObjectName("vwVideo");
    vwVideo_->setFocusPolicy(Qt::NoFocus);
    vwVideo_->installEventFilter(this);
    vwVideo_->setGeometry(rect());
    vwVideo_->hide();
    lecteur_->setVideoOutput(vwVideo_);
    // Without a sound device the video plays silent rather than not at all.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
      sortieAudio_ = new QAudioOutput(this);
      // A requesting kiosk's own setting takes precedence over the iVolume argument.
      const int volume = demandeur ? demandeur->Reglages().iVolumeVideo : iVolume;
      sortieAudio_->setVolume(VolumeLineaire(volume));
      lecteur_->setAudioOutput(sortieAudio_);
    }
    connect(lecteur_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus statut) {
              // The handler does not free the player from inside its own signal: FinVideo leaves a
              // mark, and TimerPlayer does the clearing one second later.
              if (statut == QMediaPlayer::EndOfMedia) FinVideo();
            });
    connect(lecteur_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) {
              Journaliser("LancerFilm: " + message.toStdString() + " (" +
                          sVideo_Fichier_.toStdString() + ")");
              if (bVideoEnCours_) FinVideo();
            });
    // Qt may learn the duration before or after playback starts. Once the video is visible the
    // countdown starts from here; if the duration is known earlier, Jouer starts it. The duration
    // is in milliseconds: 95500 gives 95 seconds, shown as "01:35".
    connect(lecteur_, &QMediaPlayer::durationChanged, this, [this](qint64 duree) {
      if (iVideo_Fournisseur_ != VIDEO_LOCALE_DECOMPTE || duree <= 0 || !vwVideo_ ||
          !vwVideo_->isVisible())
        return;
      // A later correction of the duration must not restart a countdown already on show.
      if (frmTimer_->isVisible()) return;
      const QRect cadre = geometry();
      frmTimer_->move(cadre.left(), cadre.bottom() - frmTimer_->height() + 1);
      frmTimer_->InitialiserFenetre(static_cast<int>(duree / 1000));
    });
    // fromUserInput accepts an address as well as a path. The other sources are taken as local
    // paths, whatever they look like.
    lecteur_->setSource(iFournisseur == VIDEO_DIFFUSEE
                            ? QUrl::fromUserInput(sFichier, QString(), QUrl::AssumeLocalFile)
                            : QUrl::fromLocalFile(sFichier));
  }
  // The link is moved only after its settings have been read above. From here on demandeur is
  // empty, so the launch status goes through lienVideo_.
  lienVideo_ = std::move(demandeur);
  bVideoEnCours_ = true;
  timLancement_.start();
  Signaler(lienVideo_, VIDEO_LANCEE);
  return true;
}

// Replaces the advertising with an empty black label, on which the seconds before the start are
// then written.
void TfrmVideoHDMI::Lancement() {
  timPublicite_.stop();
  lblImage_->hide();
  lblHorloge_->setText(QString());
  lblHorloge_->show();
  lblHorloge_->raise();
  // A planned video borrows the first kiosk, if there is one, for its delay and player settings.
  // That kiosk then also receives the stop signal from ArreterFilm.
  if (!lienVideo_) lienVideo_ = PosteVideoProcessus().PremiereBorne();
  iDecompte_ = lienVideo_ ? lienVideo_->Reglages().iVideoDelai : 0;
  // With a delay of 3 the label shows 3, 2 and 1 for a second each, then Decompte reaches 0 and
  // plays. A delay of 0 plays at once.
  if (iDecompte_ > 0) {
    lblHorloge_->setText(QString::number(iDecompte_));
    timDecompte_.start();
    return;
  }
  lblHorloge_->hide();
  Jouer();
}

void TfrmVideoHDMI::Decompte() {
  if (--iDecompte_ > 0) {
    lblHorloge_->setText(QString::number(iDecompte_));
    return;
  }
  timDecompte_.stop();
  lblHorloge_->hide();
  Jouer();
}

// External providers go to their own method. For the rest, the player and its video widget were
// made by Lancer and are shown here for the first time.
void TfrmVideoHDMI::Jouer() {
  switch (iVideo_Fournisseur_) {
    case VIDEO_LECTEUR_CLUB:
      JouerLecteurClub();
      return;
    case VIDEO_CHIFFREE:
      JouerChiffree();
      return;
    default:
      break;
  }
  if (!lecteur_ || !vwVideo_) return;
  vwVideo_->setGeometry(rect());
  vwVideo_->show();
  vwVideo_->raise();
  lecteur_->setPosition(0);
  lecteur_->play();
  // If the duration is not known yet, the durationChanged handler starts the countdown instead.
  if (iVideo_Fournisseur_ == VIDEO_LOCALE_DECOMPTE && lecteur_->duration() > 0) {
    const QRect cadre = geometry();
    frmTimer_->move(cadre.left(), cadre.bottom() - frmTimer_->height() + 1);
    frmTimer_->InitialiserFenetre(static_cast<int>(lecteur_->duration() / 1000));
  }
}

void TfrmVideoHDMI::JouerLecteurClub() {
  // Without a kiosk there are no player settings: nothing would ever end a video marked running.
  if (!lienVideo_) {
    Journaliser("LancerFilm: aucune borne pour le lecteur de cours (" +
                sVideo_Fichier_.toStdString() + ")");
    ArreterFilm();
    return;
  }
  const ReglagesVideoBorne r = lienVideo_->Reglages();
  // The setting comes from the database: only a program installed on this machine runs.
  if (!EstProgrammeAbsoluExecutable(r.mills_Fichier) || r.mills_Configuration.empty()) {
    Journaliser("LancerFilm: lecteur de cours non exécutable (" + r.mills_Fichier + ")");
    ArreterFilm();
    return;
  }
  // The order matters: the player reads its login and the file to play from the configuration, so
  // that file is written first. If the writing fails, the || skips the launch.
  if (!EcrireFichierPrive(
          r.mills_Configuration,
          ContenuConfigurationLecteur(r.mills_Login, r.mills_Pwd, sVideo_Fichier_.toStdString())) ||
      !lecteurExterne_.Lancer(r.mills_Fichier, {})) {
    Journaliser("LancerFilm: " + r.mills_Fichier + " (" + sVideo_Fichier_.toStdString() + ")");
    ArreterFilm();
    return;
  }
  timProcess_.start(iSurveillanceMs_);
}

// The player opens its own window, so it is given this window's position and size to cover it. On
// failure ArreterFilm clears the busy state, without which no further video could start.
void TfrmVideoHDMI::JouerChiffree() {
  const auto ffplay = CheminFfplay();
  const QRect cadre = geometry();
  // The key is a secret: it goes to the player's arguments only, never to a log.
  if (ffplay.empty() ||
      !lecteurExterne_.Lancer(ffplay,
                              ArgumentsFfplay(ConfigInterface().sCleVideo,
                                              {cadre.x(), cadre.y(), cadre.width(), cadre.height()},
                                              sVideo_Fichier_.toStdString()))) {
    Journaliser("LancerFilm: ffplay (" + sVideo_Fichier_.toStdString() + ")");
    ArreterFilm();
    return;
  }
  timProcess_.start(iSurveillanceMs_);
}

// An external player sends no end signal, so its process is polled. Once it is gone, for whatever
// reason, the video counts as finished.
void TfrmVideoHDMI::SurveillerLecteur() {
  if (lecteurExterne_.EnCours()) {
    timProcess_.start(iSurveillanceMs_);
    return;
  }
  ArreterFilm();
}

// Starting the timer again replaces any longer wait left from the planning, so the clearing
// happens after one second and not after up to 300.
void TfrmVideoHDMI::FinVideo() {
  if (lecteur_ && lecteur_->playbackState() != QMediaPlayer::StoppedState) lecteur_->stop();
  bVideoTerminee_ = true;
  timPlayer_.start(1000);
}

void TfrmVideoHDMI::LibererLecture() {
  if (lecteur_) {
    // The signals are cut before stop(), which may emit some: they must not reach FinVideo while
    // the player is being freed. deleteLater puts off the deletion until control is back in the
    // event loop, so this may run from a handler.
    lecteur_->disconnect(this);
    lecteur_->stop();
    lecteur_->deleteLater();
    lecteur_ = nullptr;
  }
  if (vwVideo_) {
    vwVideo_->hide();
    vwVideo_->deleteLater();
    vwVideo_ = nullptr;
  }
  if (sortieAudio_) {
    sortieAudio_->deleteLater();
    sortieAudio_ = nullptr;
  }
}

// The common end of a video, whether finished, failed or stopped on request. It does nothing when
// no video is running, so calling it twice is harmless.
void TfrmVideoHDMI::ArreterFilm() {
  if (!bVideoEnCours_) return;
  timLancement_.stop();
  timDecompte_.stop();
  timProcess_.stop();
  // This can hold the window's thread for about a second, the time Terminer grants the player
  // before killing it.
  lecteurExterne_.Terminer();
  LibererLecture();
  frmTimer_->ArreterTimer();
  // The link is taken out and the state cleared before the kiosk is told, so that anything the
  // signal sets off finds the screen free.
  const auto lien = std::move(lienVideo_);
  lienVideo_.reset();
  iVideo_Fournisseur_ = VIDEO_LOCALE_DECOMPTE;
  sVideo_Fichier_.clear();
  bVideoEnCours_ = false;
  bVideoTerminee_ = false;
  if (lien) lien->SignalerArret();
  RotationPublicite();
  timPlayer_.start(1000);
}

// Hands an action to the window's own thread, whatever thread calls. It runs later, so the action
// must own what it uses: the callers capture by value, and a captured shared_ptr keeps the kiosk's
// link alive until then.
template <class Action>
void TAffichageVideo::SurFenetre(Action action) {
  std::lock_guard verrou(verrou_);
  // Posted under the lock: the window cannot go between the check and the post, and Qt drops
  // what is still queued for a window destroyed afterwards.
  if (fenetre_)
    QMetaObject::invokeMethod(
        fenetre_, [f = fenetre_, action] { action(*f); }, Qt::QueuedConnection);
}

void TAffichageVideo::Lancer(std::shared_ptr<LienVideoBorne> lien, int, TEnr_VideoActive video) {
  SurFenetre([lien = std::move(lien), video = std::move(video)](TfrmVideoHDMI& f) {
    f.LancerPourBorne(lien, video);
  });
}

void TAffichageVideo::Arreter(int iIndiceBorne, int) {
  SurFenetre([iIndiceBorne](TfrmVideoHDMI& f) { f.ArreterPourBorne(iIndiceBorne); });
}

void TAffichageVideo::Volume(int iIndiceBorne, int iVolume) {
  SurFenetre(
      [iIndiceBorne, iVolume](TfrmVideoHDMI& f) { f.VolumePourBorne(iIndiceBorne, iVolume); });
}

// Others may still hold this object through a shared_ptr. After this call their requests do
// nothing instead of reaching a window that is going away.
void TAffichageVideo::Detacher() {
  std::lock_guard verrou(verrou_);
  fenetre_ = nullptr;
}

// The first call builds the window, and it is initialised before the display is installed, so a
// kiosk request cannot be wiped by the reset. Later calls just bring it back to full screen and do
// not read iCodeCentre.
void TEcranVideoConsole::Afficher(QWidget* fenetreOperateur, std::int32_t iCodeCentre) {
  if (!fenetre_) {
    fenetre_ = std::make_unique<TfrmVideoHDMI>();
    fenetre_->DefinirFenetreOperateur(fenetreOperateur);
    fenetre_->InitialiserFenetre(iCodeCentre);
    affichage_ = std::make_shared<TAffichageVideo>(fenetre_.get());
    PosteVideoProcessus().Installer(affichage_);
  }
  fenetre_->MontrerPleinEcran();
}

// The order is deliberate: the display is withdrawn and detached first, so no new request can
// arrive, then the video is stopped, which informs its kiosk, and the window is destroyed last. A
// later Afficher builds a new one.
void TEcranVideoConsole::Liberer() {
  if (!fenetre_) return;
  PosteVideoProcessus().Retirer(affichage_.get());
  affichage_->Detacher();
  affichage_.reset();
  fenetre_->ArreterFilm();
  fenetre_->close();
  fenetre_.reset();
}

}  // namespace valdrix
