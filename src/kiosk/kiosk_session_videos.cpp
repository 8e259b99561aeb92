// The kiosk's class videos: the catalogue by category, a start on the club's second screen with
// its rules, the running video, its sound level and the day's planned videos.

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/kiosk_catalogue.hpp"
#include "db/kiosk_catalogue_data.hpp"
#include "db/transaction.hpp"
#include "kiosk/kiosk_session.hpp"
#include "kiosk/kiosk_videos.hpp"
#include "kiosk/kiosk_videos_data.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// Code under which DemarrerVideo records a start with LogUtilisation.
constexpr int DEMARRER_VIDEO = 30022;

}  // namespace

// Returns a shared pointer copied under the lock, so the link stays alive for the caller even if
// the session replaces its own afterwards.
std::shared_ptr<LienVideoBorne> TBorneInteractive::LienVideo() const {
  std::lock_guard verrou(verrou_);
  return lienVideo_;
}

// Hands the current video settings to the link with the screen. They are copied under verrou_ and
// passed on after its release, so DefinirReglages never runs with the session locked. Callers must
// not hold verrou_ either, since this method takes it. The link is used without a test and has to
// be set before the first call.
void TBorneInteractive::PublierReglagesVideo() {
  ReglagesVideoBorne r;
  std::shared_ptr<LienVideoBorne> lien;
  {
    std::lock_guard verrou(verrou_);
    r.iVideoDelai = iVideoDelai_;
    r.iVolumeVideo = iVolumeVideo_;
    r.mills_Login = mills_Login_;
    r.mills_Pwd = mills_Pwd_;
    r.mills_Fichier = mills_Fichier_;
    r.mills_Configuration = mills_Configuration_;
    lien = lienVideo_;
  }
  lien->DefinirReglages(std::move(r));
}

// Remembers the path behind a video ID for Video_RechercherChemin. The first path wins: a later
// call with the same ID changes nothing, even with another path, so repeated listings do not make
// the list grow.
void TBorneInteractive::Video_Enregistrer(std::int64_t ID, const std::string& sFichier) {
  std::lock_guard verrou(verrou_);
  const bool connu = std::any_of(lstVideo_.begin(), lstVideo_.end(), [ID](const TEnr_Video& v) { return v.ID == ID; });
  if (!connu) lstVideo_.push_back({ID, sFichier});
}

// Turns a name made by ListerVideoPourUnGroupe back into a path. Only the part before the first
// dot counts: "12.mp4" gives 12, and a name without a dot is read whole. Text that is not a
// number, or an ID not yet registered, gives an empty string, so a requested name never serves as
// a path itself.
std::string TBorneInteractive::Video_RechercherChemin(const std::string& sFichier) const {
  const auto id = LireEntier(sFichier.substr(0, sFichier.find('.')));
  if (!id) return {};
  std::lock_guard verrou(verrou_);
  const auto it = std::find_if(lstVideo_.begin(), lstVideo_.end(), [&](const TEnr_Video& v) { return v.ID == *id; });
  return it == lstVideo_.end() ? std::string() : it->sChemin;
}

// Empties the list only when it holds exactly one video; with several it is left as it is.
// DemarrerVideo refuses a start while the list has an entry, so this is what lets the next video
// begin.
void TBorneInteractive::Video_Arreter() {
  std::lock_guard verrou(verrou_);
  if (lstVideoActive_.size() == 1) lstVideoActive_.clear();
}

// Lists the video categories, headed by an entry with id 0, which VideosPourCategorie takes as no
// filter. Categories closed to the member are still listed, with "autorise" at false, so the
// screen can show them as locked.
std::optional<std::string> TBorneInteractive::ListerGroupeVideo(int type, const ordered_json&) {
  const std::int64_t idBorne = IdBorne();
  const std::int64_t idClient = ClientConnecte().ID;
  ordered_json categories = ordered_json::array();
  categories.push_back({{"id", 0},
                        {"libelle", Texte(3088)},
                        {"acces", false},
                        {"description", nullptr},
                        {"photo", nullptr},
                        {"autorise", true}});
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_CategorieVideo& c : LireCategoriesVideo(op.sql(), idBorne)) {
      // An unrestricted category is open to everybody and costs no query. A restricted one is
      // closed when nobody is logged in, again without a query; only a logged-in member leads to
      // CategorieVideoOuverte.
      const bool autorise =
          !c.bAcces || (idClient != -1 && CategorieVideoOuverte(op.sql(), c.ID, idClient));
      categories.push_back({{"id", c.ID},
                            {"libelle", ValeurTexteJSON(c.sLibelle)},
                            {"acces", c.bAcces},
                            {"description", ValeurTexteJSON(c.sDescription)},
                            {"photo", ValeurImageJSON("vcat", c.sExtension, c.ID,
                                                      [&] { return LireImageCategorieVideo(op.sql(), c.ID); })},
                            {"autorise", autorise}});
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.ListerGroupeVideo: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"categories", categories}});
}

std::optional<std::string> TBorneInteractive::ListerVideoPourUnGroupe(int type, const ordered_json& p) {
  const std::int64_t idCategorie = ParametresCommande(p).Entier("id");
  if (idCategorie == -1) return Reponse(BORNE_PARAMETRE, type);
  // This local must outlive the loop: VideosPourCategorie returns pointers into the catalogue it
  // holds.
  const auto catalogue = CatalogueVideos();
  const std::string dossier = DossierFilm();
  ordered_json videos = ordered_json::array();
  for (const TEnr_VideoDeCours* v : VideosPourCategorie(*catalogue, idCategorie, IdBorne())) {
    std::optional<std::string> nom;
    if (const auto fichier = FichierVideoExistant(v->sVideo, dossier)) {
      Video_Enregistrer(v->ID, *fichier);
      // The screen gets a name built from the ID and never the path on disk: video 12 stored as
      // yoga.mp4 becomes "12.mp4". The registration just above is what lets that name be resolved
      // later. A video whose file is not found stays in the list without a name.
      nom = std::to_string(v->ID) + std::filesystem::path(*fichier).extension().string();
    }
    videos.push_back(VideoDeCoursJSON(*v, nom));
  }
  return Reponse(BORNE_OK, type, {{"videos", videos}});
}

// Starts a video on the second screen and waits for the outcome. The checks run from the cheapest
// to the dearest: a video already running, the id, the catalogue, the rights and the timetable in
// the database, then the file. Refusals that the screen must explain travel as "status" under
// BORNE_OK.
std::optional<std::string> TBorneInteractive::DemarrerVideo(int type, const ordered_json& p) {
  const std::int64_t id = ParametresCommande(p).Entier("id");
  bool occupee = false;
  {
    std::lock_guard verrou(verrou_);
    occupee = !lstVideoActive_.empty();
  }
  if (occupee) return Reponse(BORNE_OK, type, {{"status", VIDEO_OCCUPEE}});
  if (id == -1) return Reponse(BORNE_PARAMETRE, type);
  const auto catalogue = CatalogueVideos();
  const TEnr_VideoDeCours* video = ChercherVideoDeCours(*catalogue, id);
  if (!video) return Reponse(BORNE_PARAMETRE, type, {{"status", VIDEO_ECHEC}});

  const std::int64_t idBorne = IdBorne();
  const TEnr_InformationClient client = ClientConnecte();
  // One instant serves the timetable, the closing time and the recorded start, so the rules are
  // judged on the start time that will be shown.
  const DateHeure maintenant = dependances_.maintenant();
  try {
    TOperation op(ModeTransaction::Lecture);
    // A restricted category's videos are for the members it was opened to, on the big screen
    // as in the list.
    for (const std::int64_t categorie : video->lstCategorie) {
      // Each restricted category of the video must be open to the member: a video in two of them
      // is refused if only one is open.
      if (!CategorieVideoRestreinte(op.sql(), categorie)) continue;
      if (client.ID == -1 || !CategorieVideoOuverte(op.sql(), categorie, client.ID)) {
        return Reponse(BORNE_NON_AUTORISE, type, {{"ctxCode", "NOT_AUTHORIZED"}});
      }
    }
    const auto planifiees = LireVideosPlanifiees(op.sql(), idBorne, BitJourSemaine(maintenant), HeureDuJour(maintenant));
    const auto fermeture = LireHeureFermeture(op.sql(), JourSemaine(maintenant));
    const int regle = RegleDemarrageVideo(maintenant, video->dtDuree, planifiees, fermeture);
    if (regle != VIDEO_LANCEE) return Reponse(BORNE_OK, type, {{"status", regle}});
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.DemarrerVideo: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }

  std::string film = video->sVideo;
  // For FOURNISSEUR_DIFFUSE the text in sVideo goes to the screen unchanged. For other providers
  // it must lead to an existing file, and the path found replaces it.
  if (video->iFournisseur != FOURNISSEUR_DIFFUSE) {
    const auto fichier = FichierVideoExistant(video->sVideo, DossierFilm());
    if (!fichier) return Reponse(BORNE_OK, type, {{"status", VIDEO_ECHEC}});
    film = *fichier;
  }

  TEnr_VideoActive active;
  active.idVideo = video->ID;
  active.dtDebut = maintenant;
  active.dtDuree = video->dtDuree;
  active.idClient = client.ID;
  active.sNomClient = client.ID == -1 ? Texte(3862) : client.Nom + " " + client.Prenom;
  active.sFilm = film;
  active.iFournisseur = video->iFournisseur;
  active.iVolume = video->iVolume;
  active.sLibelle = video->sLibelle;
  active.sDescription = video->sDescription;
  active.sPhoto = video->sPhoto;
  int indice = 0;
  std::shared_ptr<LienVideoBorne> lien;
  {
    std::lock_guard verrou(verrou_);
    // The entry is added before the launch because the display needs its index, and because
    // another start request then finds the list occupied during the wait below.
    lstVideoActive_.push_back(active);
    indice = static_cast<int>(lstVideoActive_.size()) - 1;
    lien = lienVideo_;
  }
  // Must come before Lancer: the display may report its status as soon as it is launched, before
  // this thread begins to wait.
  lien->PreparerStatut();
  int statut = VIDEO_SANS_AFFICHAGE;
  if (const auto affichage = dependances_.posteVideo->Affichage()) {
    affichage->Lancer(lien, indice, active);
    // The wait is bounded by attenteVideo and runs without verrou_, so other commands go on
    // meanwhile. No report within that time counts as a failure.
    statut = lien->AttendreStatut(dependances_.attenteVideo);
    if (statut == VIDEO_EN_ATTENTE) statut = VIDEO_ECHEC;
  } else {
    lien->SignalerStatut(statut);
  }
  // Anything but a successful launch empties the list; otherwise the next requests would be
  // answered VIDEO_OCCUPEE with nothing on the screen.
  if (statut != VIDEO_LANCEE) {
    std::lock_guard verrou(verrou_);
    lstVideoActive_.clear();
  }
  LogUtilisation(DEMARRER_VIDEO, film);
  return Reponse(BORNE_OK, type, {{"status", statut}});
}

// Only an employee, or a kiosk whose iGestionVideo_ is above 1, sees the running videos; others
// get an empty list with BORNE_OK. The right and the list are read under one lock. The index given
// with each video is what ArreterVideo expects as id.
std::optional<std::string> TBorneInteractive::ListerVideoActive(int type, const ordered_json&) {
  const DateHeure maintenant = dependances_.maintenant();
  ordered_json videos = ordered_json::array();
  {
    std::lock_guard verrou(verrou_);
    if (ClientConnecte_.Employe || iGestionVideo_ > 1) {
      for (std::size_t i = 0; i < lstVideoActive_.size(); ++i) {
        videos.push_back(VideoActiveJSON(lstVideoActive_[i], static_cast<int>(i), maintenant));
      }
    }
  }
  return Reponse(BORNE_OK, type, {{"videos", videos}});
}

// Asks the display to stop a video named by its position in the active list, not by its catalogue
// ID. The list is not changed here. A position beyond the end, or no display, still answers
// BORNE_OK, so stopping a video that has already ended is not an error.
std::optional<std::string> TBorneInteractive::ArreterVideo(int type, const ordered_json& p) {
  const std::int64_t id = ParametresCommande(p).Entier("id");
  if (id == -1) return Reponse(BORNE_PARAMETRE, type);
  bool active = false;
  int iIndiceBorne = -1;
  {
    std::lock_guard verrou(verrou_);
    active = id >= 0 && id < static_cast<std::int64_t>(lstVideoActive_.size());
    iIndiceBorne = iIndiceBorne_;
  }
  if (active) {
    if (const auto affichage = dependances_.posteVideo->Affichage()) {
      affichage->Arreter(iIndiceBorne, static_cast<int>(id));
    }
  }
  return Reponse(BORNE_OK, type);
}

std::optional<std::string> TBorneInteractive::LireVolume(int type, const ordered_json&) {
  int volume = 0;
  {
    std::lock_guard verrou(verrou_);
    volume = iVolumeVideo_;
  }
  return Reponse(BORNE_OK, type, {{"volume", volume}});
}

// Sets the sound level, from 0 to 100 inclusive. An absent value stays at -1 and is refused, and
// so is 150; in both cases the stored level is untouched. The fallback to the current level and
// the update share one lock, so no other change slips in between.
std::optional<std::string> TBorneInteractive::ModifierVolume(int type, const ordered_json& p) {
  const ParametresCommande parametres(p);
  int iIndiceBorne = -1;
  std::int64_t volume = -1;
  {
    std::lock_guard verrou(verrou_);
    // A value that does not read as a number keeps the current level.
    if (parametres.Present("volume")) volume = parametres.Entier("volume", iVolumeVideo_);
    if (volume >= 0 && volume <= 100) iVolumeVideo_ = static_cast<int>(volume);
    iIndiceBorne = iIndiceBorne_;
  }
  if (volume < 0 || volume > 100) return Reponse(BORNE_PARAMETRE, type);
  // Called only now that the lock above is released, because it takes verrou_ itself. The settings
  // are published even without a display, so the link already holds the new level.
  PublierReglagesVideo();
  if (const auto affichage = dependances_.posteVideo->Affichage()) {
    affichage->Volume(iIndiceBorne, static_cast<int>(volume));
  }
  return Reponse(BORNE_OK, type);
}

// Lists the planned videos of the day with the same query as DemarrerVideo, from the weekday and
// the present time, so the screen shows the slots that a start is checked against.
std::optional<std::string> TBorneInteractive::PlanningCoursVideo(int type, const ordered_json&) {
  const DateHeure maintenant = dependances_.maintenant();
  ordered_json planning = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_PlanningVideo& v :
         LireVideosPlanifiees(op.sql(), IdBorne(), BitJourSemaine(maintenant), HeureDuJour(maintenant))) {
      planning.push_back({{"heure", TexteHeure(v.dtHeure)},
                          {"libelle", ValeurTexteJSON(v.sLibelle)},
                          {"image", ValeurImageJSON("plg_video", ".jpg", v.idVideo,
                                                    [&] { return LireImageVideoCours(op.sql(), v.idVideo); })},
                          {"duree", TexteHeure(v.dtDuree)}});
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.PlanningCoursVideo: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"planning", planning}});
}

}  // namespace valdrix
