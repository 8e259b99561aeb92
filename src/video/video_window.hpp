#pragma once
// The club's second screen: a borderless, black, full-screen window that rotates the advertising
// pictures (or shows a large clock), and plays the class videos the kiosks ask for or the
// planning sets, after a countdown in large digits. Everything here runs on the window thread;
// the kiosks reach it through `TAffichageVideo`, which only queues their orders.

#include "base/video_display.hpp"
#include "video/video_players.hpp"
#include "video/video_schedule.hpp"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QScreen;
class QVideoWidget;

namespace valdrix {

class TfrmVideoTimer;

// Where the screen's data comes from; the club database by default (`SourcesBase`). A source
// may throw: the screen logs the error with the routine's name and carries on.
struct SourcesEcranVideo {
  std::function<std::int64_t()> borne;  // BINT_ID of the kiosk whose planning is followed
  std::function<std::vector<TEnr_Publicite>()> publicites;
  std::function<std::optional<TEnr_VideoPlanifiee>(std::int32_t iJourBit, std::int64_t idBorne,
                                                   DateHeure heure)>
      prochaine;
};
// The database of "Brenk_Pooled" (one operation per read), pictures written to the working
// folder.
SourcesEcranVideo SourcesBase(std::int32_t iCodeCentre);

class TfrmVideoHDMI final : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmVideoHDMI(QWidget* parent = nullptr);
  ~TfrmVideoHDMI() override;

  // Before InitialiserFenetre: other sources, clock, random seed, watch interval of the
  // external players, the operator window whose monitor the screen avoids.
  void DefinirSources(SourcesEcranVideo sources) { sources_ = std::move(sources); }
  void DefinirHorloge(std::function<QDateTime()> horloge) { horloge_ = std::move(horloge); }
  void DefinirGraine(unsigned graine) {
    generateur_.seed(graine);
    bGraineFixee_ = true;
  }
  void DefinirSurveillance(int intervalleMs) { iSurveillanceMs_ = intervalleMs; }
  void DefinirFenetreOperateur(QWidget* fenetre) { fenetreOperateur_ = fenetre; }

  // Prepares the screen for the centre's advertising and starts the scheduler.
  void InitialiserFenetre(std::int32_t idCentre);
  // Shows the screen full size on the monitor without the operator window.
  void MontrerPleinEcran();

  // Starts a video (a planned one: no kiosk is told). True when it is starting.
  bool LancerFilm(const QString& sFichier, int iFournisseur, int iVolume);
  // Ends the running video and returns to the advertising.
  void ArreterFilm();

  // The kiosks' orders, on the window thread.
  void LancerPourBorne(std::shared_ptr<LienVideoBorne> lien, const TEnr_VideoActive& video);
  void ArreterPourBorne(int iIndiceBorne);
  void VolumePourBorne(int iIndiceBorne, int iVolume);

  // One step of the advertising rotation and one run of the scheduler (their timers call them).
  void RotationPublicite();
  void TimerPlayer();

  // What the screen is doing, for whoever watches it.
  bool VideoEnCours() const { return bVideoEnCours_; }
  int Fournisseur() const { return iVideo_Fournisseur_; }
  std::int64_t BorneActive() const { return idBorneActive_; }
  const TEnr_ProchaineVideo& ProchaineVideo() const { return prochaine_; }
  int IndicePublicite() const { return iIndicePublicite_; }
  int NombrePublicites() const { return static_cast<int>(lstPublicite_.size()); }
  int DelaiPlanificateurMs() const;
  pid_t PidLecteurExterne() const { return lecteurExterne_.Pid(); }
  float VolumeLecture() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 private:
  bool Lancer(std::shared_ptr<LienVideoBorne> demandeur, const QString& sFichier, int iFournisseur,
              int iVolume);
  void Lancement();
  void Decompte();
  void Jouer();
  void JouerLecteurClub();
  void JouerChiffree();
  void SurveillerLecteur();
  void FinVideo();
  void LibererLecture();
  void ChargerPublicite();
  void Signaler(const std::shared_ptr<LienVideoBorne>& lien, int statut);
  QScreen* EcranCible() const;
  QDateTime Maintenant() const;

  SourcesEcranVideo sources_;
  std::function<QDateTime()> horloge_;
  std::mt19937 generateur_;
  bool bGraineFixee_ = false;
  int iSurveillanceMs_ = 15000;
  QPointer<QWidget> fenetreOperateur_;

  std::int32_t iCodeCentre_ = -1;
  std::int64_t idBorneActive_ = -1;
  TEnr_ProchaineVideo prochaine_;
  bool bVideoEnCours_ = false;
  bool bVideoTerminee_ = false;
  int iVideo_Fournisseur_ = 0;
  QString sVideo_Fichier_;
  TProcessusLecteur lecteurExterne_;
  // The kiosk that asked for the running video; none for a planned one.
  std::shared_ptr<LienVideoBorne> lienVideo_;
  std::vector<TEnr_Publicite> lstPublicite_;
  int iIndicePublicite_ = -1;
  int iDecompte_ = 0;

  QLabel* lblImage_;
  QLabel* lblHorloge_;
  QMediaPlayer* lecteur_ = nullptr;
  QVideoWidget* vwVideo_ = nullptr;
  QAudioOutput* sortieAudio_ = nullptr;
  TfrmVideoTimer* frmTimer_;

  QTimer timPlayer_;
  QTimer timLancement_;
  QTimer timDecompte_;
  QTimer timProcess_;
  QTimer timPublicite_;
};

// The screen as the kiosks' request threads see it: each order is queued to the window thread.
// Detached when the window goes; orders after that are dropped.
class TAffichageVideo final : public VideoDisplay {
 public:
  explicit TAffichageVideo(TfrmVideoHDMI* fenetre) : fenetre_(fenetre) {}
  void Lancer(std::shared_ptr<LienVideoBorne> lien, int iIndiceVideo,
              TEnr_VideoActive video) override;
  void Arreter(int iIndiceBorne, int iIndiceVideo) override;
  void Volume(int iIndiceBorne, int iVolume) override;
  void Detacher();

 private:
  template <class Action>
  void SurFenetre(Action action);

  std::mutex verrou_;  // guards fenetre_
  TfrmVideoHDMI* fenetre_;
};

// The second screen of the operator console: made once, installed as the process's display,
// removed and closed on request. Window thread only.
class TEcranVideoConsole {
 public:
  TEcranVideoConsole() = default;
  ~TEcranVideoConsole() { Liberer(); }
  TEcranVideoConsole(const TEcranVideoConsole&) = delete;
  TEcranVideoConsole& operator=(const TEcranVideoConsole&) = delete;

  void Afficher(QWidget* fenetreOperateur, std::int32_t iCodeCentre);
  void Liberer();
  TfrmVideoHDMI* Fenetre() const { return fenetre_.get(); }

 private:
  std::unique_ptr<TfrmVideoHDMI> fenetre_;
  std::shared_ptr<TAffichageVideo> affichage_;
};

}  // namespace valdrix
