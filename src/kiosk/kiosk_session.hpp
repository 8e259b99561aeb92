#pragma once
// `TBorneInteractive`: the session of one interactive-kiosk browser (a touch screen in the club).
// It answers the browser's JSON commands 30000 to 39999, logs members in by e-mail and code or
// by card, keeps the kiosk's own translation table and pushes card log-ins to its browser over
// its own websocket server.
//
// Threads: the front calls one command at a time per session; cards come from the event hub,
// on the session's own serial queue, possibly while a command runs (push/event_hub.hpp). The
// fields below are guarded by `verrou_`, which is never held across a database call; the push
// channel is thread-safe. The second screen reaches the session through its video link only
// (base/video_display.hpp), never through the front's lock, which a starting video holds.

#include "base/attempt_limiter.hpp"
#include "base/translations.hpp"
#include "base/video_display.hpp"
#include "fitness/inbody_link.hpp"
#include "http/command.hpp"
#include "http/http_message.hpp"
#include "http/session_lists.hpp"
#include "kiosk/kiosk_videos.hpp"
#include "push/client_information.hpp"
#include "push/event_hub.hpp"
#include "push/push_channel.hpp"

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// Kiosk answer codes.
constexpr int BORNE_OK = 0;
constexpr int BORNE_AUCUN_CLIENT = 101;
constexpr int BORNE_ERREUR_BASE = 102;
constexpr int BORNE_SANS_CONFIGURATION = 104;
constexpr int BORNE_COMMANDE_INCONNUE = 106;
constexpr int BORNE_PARAMETRE = 107;
constexpr int BORNE_NON_AUTORISE = 122;
// No analyser at this station, or it measures somebody else.
constexpr int BORNE_INBODY_INDISPONIBLE = 126;
// The analyser needs a sex, a height and an age the member's record does not give.
constexpr int BORNE_INBODY_DONNEES = 127;
// Remote help: no help program is installed on this server (or it would not start).
constexpr int BORNE_ASSISTANCE_INDISPONIBLE = 128;
constexpr int BORNE_ASSISTANCE_EN_COURS = 129;
constexpr int BORNE_NON_CONFIGUREE = 500;

// The commands after which the kiosk writes a BORNE_UTILISATION row.
bool CommandeJournalisee(int code);

class TBorneInteractive final : public ISessionApplication,
                                public IAbonneEvenements,
                                public std::enable_shared_from_this<TBorneInteractive> {
 public:
  // What the kiosk does to the machine, replaceable in tests.
  struct Dependances {
    // Ends the kiosk's browser processes by program name (`ArreterProcessus`).
    std::function<bool(const std::string& nom)> arreterProcessus;
    // Starts a program detached (`LancerProgramme`).
    std::function<bool(const std::filesystem::path& programme, const std::vector<std::string>& args)>
        lancerProgramme;
    LimitesWebSocket limitesWebSocket;
    // Failed log-ins by code, counted per member across every kiosk (FabriqueBorne gives its
    // sessions one; none: the session's own).
    std::shared_ptr<TLimiteurTentatives> limiteurConnexion;
    // Where the body-composition measurements run (none: the process's).
    std::shared_ptr<TTestsInBody> testsInBody;
    // The second screen and the kiosks' links (none: the process's post; no display installed
    // there: the server runs without one).
    PosteVideo* posteVideo = nullptr;
    // How long a video start waits for the screen's answer.
    std::chrono::milliseconds attenteVideo{30000};
    // The clock of the video start rules (none: the system's).
    std::function<DateHeure()> maintenant;
  };

  explicit TBorneInteractive(boost::asio::io_context& reseau);
  TBorneInteractive(boost::asio::io_context& reseau, Dependances dependances);
  // Leaves the event hub, then deactivates the push channel.
  ~TBorneInteractive() override;

  // What the front gives a new session: its identifier (the browser's address), the first port
  // of its push channel and its slot.
  void Placer(const std::string& idSession, int iPortWebSocket, int iIndiceBorne);

  void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                      const TCommandeRecue& commande) override;
  ActivitePoussee Poussee() const override { return webSocket_.Activite(); }
  // One command; the answer's body, or nullopt when the command answers nothing.
  std::optional<std::string> Repondre(const TCommandeRecue& commande);
  // The same from a command's JSON object, its "type" read as the front reads it.
  std::optional<std::string> Executer(const nlohmann::ordered_json& ParametreJSON);

  // Full path of a video file the kiosk's browser was told ("42.mp4": video 42); "" for a
  // number never registered.
  std::string Video_RechercherChemin(const std::string& sFichier) const;
  // Lets the browser fetch `sFichier` as video `ID`; the first registration of an ID wins.
  void Video_Enregistrer(std::int64_t ID, const std::string& sFichier);
  // The screen ended the kiosk's video.
  void Video_Arreter();

  // A card presented at a reader: `sCommande` is the reader's JSON command ({"idCarte":...}).
  void InsertionCarte(const std::string& sCommande) override;
  // The session's subscription to the cards, given by the factory before the session is shared.
  void GarderAbonnement(TAbonnement abonnement) { abonnement_ = std::move(abonnement); }

  // `LogUtilisation`: one usage row for command `code`. Errors are logged, never thrown.
  void LogUtilisation(int code, const std::optional<std::string>& sDetail = std::nullopt);

  // The session's state, each read under the lock.
  std::string IdSession() const;
  int PortWebSocket() const;
  std::int64_t IdBorne() const;
  std::string Langue() const;
  int LangueID() const;
  TEnr_InformationClient ClientConnecte() const;
  // A text of the kiosk's translation table ...
  std::string Texte(int id) const;
  // ... and the table itself, shared with the kiosks of the same language.
  std::shared_ptr<const TTraductions> TableTraductions() const;
  std::string DossierFilm() const;
  std::string DossierExercice() const;
  int JourPlanning() const;
  bool SocketActif() const { return webSocket_.Actif(); }
  std::size_t NombreClientsSocket() const { return webSocket_.NombreClients(); }

 private:
  using Operation = std::optional<std::string> (TBorneInteractive::*)(int code,
                                                                      const nlohmann::ordered_json&);
  static const std::array<EntreeCommande<Operation>, 39> COMMANDES;

  std::string Reponse(int idErreur, int type,
                      const nlohmann::ordered_json& membres = nlohmann::ordered_json::object()) const;

  std::optional<std::string> Configuration(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ConnexionClient(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> DeconnexionClient(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ChangerLangue(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> SauverStyle(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> FermerNavigateur(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> PriseDeControle(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ConnexionCarte(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> LancerTestInBody(int code, const nlohmann::ordered_json& p);
  // 30090-30098: the fitness-test function of the code, for the member logged in.
  std::optional<std::string> FonctionTEP(int code, const nlohmann::ordered_json& p);
  // The class videos (kiosk_session_videos.cpp).
  std::optional<std::string> ListerGroupeVideo(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ListerVideoPourUnGroupe(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> DemarrerVideo(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ListerVideoActive(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ArreterVideo(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> LireVolume(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ModifierVolume(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> PlanningCoursVideo(int code, const nlohmann::ordered_json& p);
  // Class bookings and coach messages (kiosk_session_planning.cpp).
  std::optional<std::string> Planning_ListerJour(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> Planning_ListerActivite(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> Planning_ListerCreneau(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> Planning_ListerReservation(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> Planning_Annulation(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> Planning_Ajouter(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ListerEmploye(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> ListerMessageBorne(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> EnvoyerMessageEmploye(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> MessageEmployeNonLu(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> MessageEmployeListe(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> MessageEmployeLecture(int code, const nlohmann::ordered_json& p);
  std::optional<std::string> NombreMessageParEmploye(int code, const nlohmann::ordered_json& p);
  // What those commands need of the session, read once under the lock.
  struct ContexteReservation {
    std::int64_t idBorne = -1;
    std::int64_t idEmploye = 0;
    int iJourPlanning = 7;
    int iConfirmationEmail = 0;
    int iConfirmationSMS = 0;
    std::int32_t iCodeCentre = -1;  // no centre: nothing matches
    TEnr_InformationClient client;
    std::shared_ptr<const TTraductions> traductions;
  };
  ContexteReservation LireContexteReservation() const;
  // The kiosk's player settings as the screen reads them, after each change.
  void PublierReglagesVideo();
  std::shared_ptr<LienVideoBorne> LienVideo() const;

  // Step 1 of the configuration: the push channel's port search while it is closed.
  void OuvrirSocket();
  // Pushes a card log-in (30070) to the browsers listening.
  void PousserCarte(const nlohmann::ordered_json& membres);
  // Pushes how a measurement this kiosk started ended (30081), on the measurement's thread.
  void PousserFinInBody(FinTestInBody fin);
  // The shared translation table of `iLangueID`, swapped in under the lock.
  void ChargerTraductionsBorne(int iLangueID);

  Dependances dependances_;
  TServeurWebSocket webSocket_;
  TAbonnement abonnement_;
  std::atomic<bool> bPriseDeControleEnCours_{false};
  std::mutex verrouSocket_;  // one opening of the push channel at a time

  mutable std::mutex verrou_;  // guards every field below
  std::string idSession_;
  int iPortWebSocket_ = 0;
  int iIndiceBorne_ = -1;
  int iIndiceCentre_ = 0;
  std::int64_t idBorne_ = -1;
  std::string sBorneLibelle_;
  std::int64_t idEmploye_ = 0;
  std::string sLangue_ = "fra";
  int iLangueID_ = 12;
  std::shared_ptr<const TTraductions> TraductionsBorne_;
  int iGestionVideo_ = 0;
  int iJourPlanning_ = 7;
  int Planning_Confirmation_Email_ = 0;
  int Planning_Confirmation_SMS_ = 0;
  TEnr_InformationClient ClientConnecte_;
  std::string sDossierFilm_;
  std::string sDossierExercice_;
  // What the second screen shares with the session; made again when the session gets its slot.
  std::shared_ptr<LienVideoBorne> lienVideo_;
  std::vector<TEnr_Video> lstVideo_;
  std::vector<TEnr_VideoActive> lstVideoActive_;
  int iVideoDelai_ = 0;
  int iVolumeVideo_ = 100;
  std::string mills_Login_;
  std::string mills_Pwd_;
  std::string mills_Fichier_;
  std::string mills_Configuration_;
};

// How the front makes kiosk sessions, each subscribed to the cards of `hub` (none: no cards).
FabriqueSession FabriqueBorne(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                              TBorneInteractive::Dependances dependances = {});

}  // namespace valdrix
