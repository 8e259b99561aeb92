#pragma once
// How the interactive kiosks reach the club's second screen, which plays class videos.
//
// A kiosk session owns one `LienVideoBorne`: the small shared state the display and the session
// both touch (the start status the session waits for, the end of playback, the kiosk's player
// settings). The display is a `VideoDisplay`; the console installs its window as the process's
// display, headless there is none. Every call here is thread-safe: kiosk commands run on the
// request workers, the display on its own window thread.

#include "base/date_time.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace valdrix {

// Start results a kiosk waits for.
constexpr int VIDEO_LANCEE = 0;
constexpr int VIDEO_OCCUPEE = 1;
constexpr int VIDEO_ECHEC = 2;
constexpr int VIDEO_CHEVAUCHEMENT = 5;
constexpr int VIDEO_FERMETURE = 6;
constexpr int VIDEO_SANS_AFFICHAGE = 7;
// No result yet.
constexpr int VIDEO_EN_ATTENTE = -1;

// Player kinds of a video (VIDE_FOURNISSEUR).
constexpr int VIDEO_LOCALE_DECOMPTE = 0;
constexpr int VIDEO_LOCALE = 1;
constexpr int VIDEO_LECTEUR_CLUB = 2;
constexpr int VIDEO_CHIFFREE = 3;
constexpr int VIDEO_DIFFUSEE = 4;

// The video a kiosk started (or is starting).
struct TEnr_VideoActive {
  std::int64_t idVideo = 0;
  DateHeure dtDebut;
  DateHeure dtDuree;  // a length, as a time of day
  std::string sLieu;
  std::int64_t idClient = -1;
  std::string sNomClient;
  std::string sFilm;  // path of the file, or the address of a streamed video
  int iFournisseur = 0;
  int iVolume = 100;
  std::string sLibelle;
  std::string sDescription;
  std::string sPhoto;
};

// What the display needs of the kiosk that asked for a video.
struct ReglagesVideoBorne {
  int iIndiceBorne = -1;   // the session's slot
  int iVideoDelai = 0;     // seconds of countdown before the video plays
  int iVolumeVideo = 100;  // 0-100, the kiosk's sound level
  // The club's class-video player: its log-in, password, program and configuration file.
  std::string mills_Login;
  std::string mills_Pwd;
  std::string mills_Fichier;
  std::string mills_Configuration;
};

// The state a kiosk session shares with the display.
class LienVideoBorne {
 public:
  explicit LienVideoBorne(int iIndiceBorne);

  int IndiceBorne() const { return iIndiceBorne_; }

  // The status the session waits for: reset before a start, reported by the display.
  void PreparerStatut();
  void SignalerStatut(int statut);
  int Statut() const;
  // Waits until the display reports a status or `delai` passes; the status, VIDEO_EN_ATTENTE
  // when none came.
  int AttendreStatut(std::chrono::milliseconds delai) const;

  // The kiosk's current settings (the session keeps them up to date).
  void DefinirReglages(ReglagesVideoBorne reglages);
  ReglagesVideoBorne Reglages() const;

  // What the session does when the display ends its video (`Video_Arreter`). Set once by the
  // session; the call after the session is gone does nothing.
  void DefinirSurArret(std::function<void()> surArret);
  void SignalerArret() const;

 private:
  const int iIndiceBorne_;
  mutable std::mutex verrou_;  // guards everything below
  mutable std::condition_variable changement_;
  int iVideoStatus_ = VIDEO_EN_ATTENTE;
  ReglagesVideoBorne reglages_;
  std::function<void()> surArret_;
};

// The second screen as the kiosks drive it. Each call only queues the order for the display's
// own thread and returns at once; the display reports through the kiosk's link.
class VideoDisplay {
 public:
  virtual ~VideoDisplay() = default;
  // Plays `video` for the kiosk of `lien`, `iIndiceVideo` being its index in the kiosk's list.
  virtual void Lancer(std::shared_ptr<LienVideoBorne> lien, int iIndiceVideo, TEnr_VideoActive video) = 0;
  // Stops the video a kiosk started (`iIndiceVideo` in its list), when one runs.
  virtual void Arreter(int iIndiceBorne, int iIndiceVideo) = 0;
  // The sound level, 0-100, of the local video playing.
  virtual void Volume(int iIndiceBorne, int iVolume) = 0;
};

// The process's display and the kiosks' links, which the display needs for planned videos (it
// plays them for the first kiosk session there is).
class PosteVideo {
 public:
  void Installer(std::shared_ptr<VideoDisplay> affichage);
  void Retirer(const VideoDisplay* affichage);
  std::shared_ptr<VideoDisplay> Affichage() const;

  void InscrireBorne(const std::shared_ptr<LienVideoBorne>& lien);
  void RetirerBorne(const LienVideoBorne* lien);
  // The link of the kiosk session with the lowest slot, or null.
  std::shared_ptr<LienVideoBorne> PremiereBorne() const;
  std::shared_ptr<LienVideoBorne> Borne(int iIndiceBorne) const;

 private:
  mutable std::mutex verrou_;
  std::shared_ptr<VideoDisplay> affichage_;
  std::map<int, std::weak_ptr<LienVideoBorne>> bornes_;
};

// The process's post.
PosteVideo& PosteVideoProcessus();

}  // namespace valdrix
