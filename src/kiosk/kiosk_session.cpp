/*
 * Runs one kiosk's session: it answers the browser's JSON commands and pushes card log-ins and
 * body-composition results over a WebSocket. Both request entry points lead to one dispatcher,
 * which finds the code in the command table and calls the matching member function; card events
 * come from the hub and bypass that table. The configuration command opens the push channel and
 * loads the settings the other commands rely on, so a browser sends it first. Session fields are
 * guarded by verrou_, held just long enough to copy or set them, while verrouSocket_ serialises
 * the opening of the channel. The factory at the end builds, places and subscribes each session.
 */
#include "kiosk/kiosk_session.hpp"

#include "base/config.hpp"
#include "base/image_export.hpp"
#include "base/json_helpers.hpp"
#include "base/local_address.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/value_helpers.hpp"
#include "db/centres.hpp"
#include "db/hardware.hpp"
#include "db/personal_code.hpp"
#include "db/row_reader.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "fitness/inbody_frames.hpp"
#include "fitness/tep_functions.hpp"
#include "kiosk/kiosk_data.hpp"
#include "kiosk/kiosk_language.hpp"
#include "push/push_messages.hpp"


#include <algorithm>
#include <array>
#include <cmath>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

constexpr int CONFIGURATION = 30000;
// Serves both as the command code of a card log-in and as the type of the message pushed to the
// browser.
constexpr int CONNEXION_CARTE = 30070;
// Only ever sent, by PousserFinInBody: it has no entry in the command table, so a browser asking
// for it gets the unknown-command answer.
constexpr int FIN_TEST_INBODY = 30081;
// The push channel tries its first port and ten more.
constexpr int PORTS_ESSAYES_EN_PLUS = 10;
constexpr const char* NOM_APPLICATION = "BorneInteractive";

// The station's first body-composition analyser, or null.
const TEnr_ConfigMaterielle* AnalyseurStation() {
  // The result points into the station's hardware list and is not a copy. LancerTestInBody
  // therefore copies the fields it needs into its own record before starting anything.
  const auto& liste = ListeMateriel();
  const auto it = std::find_if(liste.begin(), liste.end(),
                               [](const TEnr_ConfigMaterielle& m) { return EstModeleInBody(m.iTypeMateriel); });
  return it == liste.end() ? nullptr : &*it;
}

bool StationAvecInBody() { return AnalyseurStation() != nullptr; }

// A folder of the configuration row, ending with its separator once it is set.
std::string Dossier(std::string_view texte) {
  // "/films" becomes "/films/" and "/films/" is left alone. An unset folder stays empty: adding
  // the separator would turn it into "/", the root of the disk.
  std::string d(Rogner(texte));
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

// The picture of a configuration row as the browser fetches it, or null.
ordered_json ImageBorne(const ChampImage& image, const char* prefixe, std::int64_t idBorne) {
  // A nullptr becomes JSON null, so the member is still present in the answer when the kiosk has
  // no picture.
  if (!image) return nullptr;
  return ExporterImage(image, prefixe, ".jpg", idBorne);
}

// Why the remote-help program cannot be started; empty when it can.
std::string ProgrammeAssistanceInutilisable(const std::string& programme) {
  // The reason is written for the log: PriseDeControle records it and sends the browser an error
  // code without this text.
  if (programme.empty()) return "aucun programme d'assistance n'est installé sur ce serveur";
  if (!EstProgrammeAbsoluExecutable(programme)) {
    return "programme d'assistance introuvable ou non exécutable: " + programme;
  }
  return {};
}

// Fills in only what the caller left empty, so substitutes passed to the constructor are kept.
// After it the session calls these dependencies without testing them for null.
TBorneInteractive::Dependances Completer(TBorneInteractive::Dependances d) {
  if (!d.arreterProcessus) d.arreterProcessus = ArreterProcessus;
  if (!d.lancerProgramme) d.lancerProgramme = LancerProgramme;
  // Reached when a session is built without FabriqueBorne, which always supplies a shared limiter.
  // The count then belongs to this one session.
  if (!d.limiteurConnexion) d.limiteurConnexion = std::make_shared<TLimiteurTentatives>(REGLE_CONNEXION_MEMBRE);
  // The process's registry lives as long as the program: it is not owned here.
  if (!d.testsInBody) d.testsInBody = std::shared_ptr<TTestsInBody>(std::shared_ptr<TTestsInBody>(), &TestsInBody());
  if (!d.posteVideo) d.posteVideo = &PosteVideoProcessus();
  if (!d.maintenant) d.maintenant = [] { return DateHeure::Maintenant(); };
  return d;
}

// The member a log-in names: by number when the identifier reads as one (the lookup takes it
// as the member's number too), else by e-mail.
std::string CleMembre(const std::string& identifiant) {
  if (const auto numero = LireEntier(identifiant)) return "numero:" + std::to_string(*numero);
  // No stored e-mail is longer: a longer text is kept short, not in full, while it is counted.
  return "email:" + MajusculesUtf8(identifiant).substr(0, 200);
}

}  // namespace

// Asked by Repondre only once a handler has run, so listed codes that have no table entry have no
// effect. The array's size is written out: a code added to the list needs the size raised with it.
bool CommandeJournalisee(int code) {
  // 30022 is missing on purpose: the video command writes its own row, with the video.
  static constexpr std::array<int, 15> CODES{30010, 30012, 30020, 30024, 30030, 30031, 30032, 30033,
                                             30034, 30035, 30040, 30044, 30045, 30062, 30080};
  return std::find(CODES.begin(), CODES.end(), code) != CODES.end();
}

// Exercises (30010-30013), training sheets (30030-30037) and advertising (30050) join this
// table with their features; until then they are unknown commands, as is every code not listed.
const std::array<EntreeCommande<TBorneInteractive::Operation>, 39> TBorneInteractive::COMMANDES{{
    {30000, "CONFIG", AccesCommande::Ouverte, &TBorneInteractive::Configuration},
    {30001, "LOGIN", AccesCommande::Ouverte, &TBorneInteractive::ConnexionClient},
    {30002, "LOGOUT", AccesCommande::Ouverte, &TBorneInteractive::DeconnexionClient},
    {30003, "CHANGE_LANG", AccesCommande::Ouverte, &TBorneInteractive::ChangerLangue},
    {30004, "STYLES_BACKUP", AccesCommande::Ouverte, &TBorneInteractive::SauverStyle},
    {30005, "CLOSE_CHROME", AccesCommande::Ouverte, &TBorneInteractive::FermerNavigateur},
    {30006, "REQUIRE_REMOTE_ASSISTANT", AccesCommande::Ouverte, &TBorneInteractive::PriseDeControle},
    {30020, "LIST_VIDEO_CATEGORIES", AccesCommande::Ouverte, &TBorneInteractive::ListerGroupeVideo},
    {30021, "VIDEOS_FOR_CATEGORY", AccesCommande::Ouverte, &TBorneInteractive::ListerVideoPourUnGroupe},
    {30022, "LAUNCH_VIDEO", AccesCommande::Ouverte, &TBorneInteractive::DemarrerVideo},
    {30023, "ACTIVE_VIDEO_LIST", AccesCommande::Ouverte, &TBorneInteractive::ListerVideoActive},
    {30024, "STOP_VIDEO", AccesCommande::Ouverte, &TBorneInteractive::ArreterVideo},
    {30026, "GET_SOUND_LEVEL", AccesCommande::Ouverte, &TBorneInteractive::LireVolume},
    {30027, "SET_SOUND_LEVEL", AccesCommande::Ouverte, &TBorneInteractive::ModifierVolume},
    {30028, "VIDEO_PLANNING", AccesCommande::Ouverte, &TBorneInteractive::PlanningCoursVideo},
    {30040, "PLANNING_LIST_DAYS", AccesCommande::Ouverte, &TBorneInteractive::Planning_ListerJour},
    {30041, "ACTIVITY_NAMES", AccesCommande::Ouverte, &TBorneInteractive::Planning_ListerActivite},
    {30042, "ACTIVITY_SCHEDULER", AccesCommande::Ouverte, &TBorneInteractive::Planning_ListerCreneau},
    {30043, "RESERVATIONS", AccesCommande::Ouverte, &TBorneInteractive::Planning_ListerReservation},
    {30044, "CANCEL_RESERVATION", AccesCommande::Ouverte, &TBorneInteractive::Planning_Annulation},
    {30045, "ADD_RESERVATION", AccesCommande::Ouverte, &TBorneInteractive::Planning_Ajouter},
    {30060, "COACH_LIST", AccesCommande::Ouverte, &TBorneInteractive::ListerEmploye},
    {30061, "MESSAGE_LIST", AccesCommande::Ouverte, &TBorneInteractive::ListerMessageBorne},
    {30062, "CREATE_A_MESSAGE", AccesCommande::Ouverte, &TBorneInteractive::EnvoyerMessageEmploye},
    {30063, "COUNT_OF_UNREAD_MESSAGE", AccesCommande::Ouverte, &TBorneInteractive::MessageEmployeNonLu},
    {30064, "MESSAGES_BY_COACH", AccesCommande::Ouverte, &TBorneInteractive::MessageEmployeListe},
    {30065, "MARK_MESSAGE_AS_READED", AccesCommande::Ouverte, &TBorneInteractive::MessageEmployeLecture},
    {30066, "COUNT_UNREADED_MESSAGES_BY_COACH", AccesCommande::Ouverte, &TBorneInteractive::NombreMessageParEmploye},
    // A card log-in comes from the database's card event only: a browser that could send one
    // would log anybody's card in on any kiosk and receive the member's details.
    {30070, "", AccesCommande::Poussee, &TBorneInteractive::ConnexionCarte},
    {30080, "LAUNCH_INBODY_TEST", AccesCommande::Ouverte, &TBorneInteractive::LancerTestInBody},
    // The functions answer 107 themselves when nobody is logged in.
    {30090, "TEP_LIST_UNIT", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30091, "", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30092, "TEP_LIST_PARAMS", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30093, "TEP_CUSTOMER_INFORMATION", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30094, "TEP_TEST_DETAIL", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30095, "TEP_LIST_TEST", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30096, "TEP_UPDATE_CUSTOMER_INFORMATION", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30097, "TEP_ADD_NEW_GOAL", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
    {30098, "TEP_TEST_COMPARISON", AccesCommande::Ouverte, &TBorneInteractive::FonctionTEP},
}};

TBorneInteractive::TBorneInteractive(boost::asio::io_context& reseau)
    : TBorneInteractive(reseau, Dependances{}) {}

// The later initialisers read dependances_, so it has to be initialised before webSocket_, with
// Completer already applied. The video link made here, with slot -1, stands in until Placer, so
// the destructor has a link to withdraw even if the session was never placed.
TBorneInteractive::TBorneInteractive(boost::asio::io_context& reseau, Dependances dependances)
    : dependances_(Completer(std::move(dependances))),
      webSocket_(reseau, dependances_.limitesWebSocket),
      iIndiceCentre_(IndiceCentreCode(ConfigInterface().iCodeCentre)),
      lienVideo_(std::make_shared<LienVideoBorne>(-1)) {
  // The built-in texts are loaded at once because Texte dereferences the table without a test: the
  // pointer must never be null, even before Configuration has run.
  auto table = std::make_shared<TTraductions>();
  table->RemplirIntegres();
  TraductionsBorne_ = std::move(table);
}

// Leaves the video station and the event hub before closing the push channel. The station is
// reached through a pointer the session does not own, so it has to outlive every session.
TBorneInteractive::~TBorneInteractive() {
  dependances_.posteVideo->RetirerBorne(lienVideo_.get());
  abonnement_.Quitter();
  webSocket_.Desactiver();
}

// Must be called on a session already owned by a shared_ptr, since weak_from_this is empty before
// that; this is why the work is not done in the constructor.
void TBorneInteractive::Placer(const std::string& idSession, int iPortWebSocket, int iIndiceBorne) {
  // The screen finds the kiosk by its slot: the link is made for it.
  auto lien = std::make_shared<LienVideoBorne>(iIndiceBorne);
  // The session owns the link and the link owns this callback, so a strong pointer here would form
  // a cycle and the session would never be destroyed. Once the session is gone, a stop request
  // finds nothing to lock and does nothing.
  lien->DefinirSurArret([soi = weak_from_this()] {
    if (const auto borne = soi.lock()) borne->Video_Arreter();
  });
  std::shared_ptr<LienVideoBorne> ancien;
  {
    std::lock_guard verrou(verrou_);
    idSession_ = idSession;
    iPortWebSocket_ = iPortWebSocket;
    iIndiceBorne_ = iIndiceBorne;
    // The old link is swapped out under the lock but withdrawn after it is released, so the video
    // station is not called with verrou_ held. It is withdrawn before the new link is registered,
    // so the session does not appear under two slots at once.
    ancien = std::exchange(lienVideo_, lien);
  }
  dependances_.posteVideo->RetirerBorne(ancien.get());
  PublierReglagesVideo();
  dependances_.posteVideo->InscrireBorne(lien);
}

std::string TBorneInteractive::IdSession() const {
  std::lock_guard verrou(verrou_);
  return idSession_;
}

int TBorneInteractive::PortWebSocket() const {
  std::lock_guard verrou(verrou_);
  return iPortWebSocket_;
}

std::int64_t TBorneInteractive::IdBorne() const {
  std::lock_guard verrou(verrou_);
  return idBorne_;
}

// Hands out shared ownership of a constant table. A language change replaces the pointer and
// leaves the old table untouched, so a caller can go on reading the one it holds.
std::shared_ptr<const TTraductions> TBorneInteractive::TableTraductions() const {
  std::lock_guard verrou(verrou_);
  return TraductionsBorne_;
}

std::string TBorneInteractive::Langue() const {
  std::lock_guard verrou(verrou_);
  return sLangue_;
}

int TBorneInteractive::LangueID() const {
  std::lock_guard verrou(verrou_);
  return iLangueID_;
}

// Returns a copy, so a log-out or a new log-in on another thread does not change the record in the
// middle of a command. An ID of -1 is how LancerTestInBody recognises that nobody is logged in.
TEnr_InformationClient TBorneInteractive::ClientConnecte() const {
  std::lock_guard verrou(verrou_);
  return ClientConnecte_;
}

std::string TBorneInteractive::Texte(int id) const {
  std::lock_guard verrou(verrou_);
  return (*TraductionsBorne_)[id];
}

std::string TBorneInteractive::DossierFilm() const {
  std::lock_guard verrou(verrou_);
  return sDossierFilm_;
}

std::string TBorneInteractive::DossierExercice() const {
  std::lock_guard verrou(verrou_);
  return sDossierExercice_;
}

int TBorneInteractive::JourPlanning() const {
  std::lock_guard verrou(verrou_);
  return iJourPlanning_;
}

// The envelope goes first and the members follow in their own order, which ordered_json keeps. A
// member named like an envelope field would replace its value.
std::string TBorneInteractive::Reponse(int idErreur, int type, const ordered_json& membres) const {
  ordered_json r = EnveloppeJSON(IdSession(), idErreur, type);
  for (const auto& [cle, valeur] : membres.items()) r[cle] = valeur;
  return EcrireJSON(r);
}

// When a command gives no text, the response body is left as it was instead of being emptied.
void TBorneInteractive::TraiterRequete(const TRequeteHttp& /*ARequestInfo*/, TReponseHttp& AResponseInfo,
                                       const TCommandeRecue& commande) {
  if (auto corps = Repondre(commande)) AResponseInfo.message.body() = std::move(*corps);
}

std::optional<std::string> TBorneInteractive::Executer(const ordered_json& ParametreJSON) {
  return Repondre(TCommandeRecue(ParametreJSON));
}

// Supplies the kiosk's own answers for an unknown command, a bad parameter and a database error,
// and leaves the search and the access rule to ExecuterCommande. Handlers receive the code as an
// argument, which is how FonctionTEP can serve nine of them.
std::optional<std::string> TBorneInteractive::Repondre(const TCommandeRecue& commande) {
  // The kiosk answers with the code as the browser sent it.
  const int type = commande.TypeRecu();
  const IssuesCommande<std::optional<std::string>, Operation> issues{
      "TBorneInteractive",
      nullptr,
      [&](const EntreeCommande<Operation>*) { return Reponse(BORNE_COMMANDE_INCONNUE, type); },
      [&] { return Reponse(BORNE_PARAMETRE, type); },
      [&] { return Reponse(BORNE_ERREUR_BASE, type); },
  };
  return ExecuterCommande(COMMANDES, commande, type, issues, [&](const EntreeCommande<Operation>& e) {
    auto corps = (this->*(e.traiter))(type, commande.Json());
    // Recorded once the handler has returned, whatever error code its answer carries; a handler
    // that throws leaves no usage row. LogUtilisation catches its own exceptions, so a failed
    // record does not cost the browser its answer.
    if (CommandeJournalisee(type)) LogUtilisation(type);
    return corps;
  });
}

// Takes the card event from the database. It calls ConnexionCarte directly, because the table
// keeps that command out of browsers' reach.
void TBorneInteractive::InsertionCarte(const std::string& sCommande) {
  ordered_json commande;
  try {
    commande = ordered_json::parse(sCommande);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InsertionCarte (JSON): ") + e.what());
    return;
  }
  // A new object is built with the card number and a fixed type, so no other field of the event
  // text reaches the handler.
  ordered_json p = ordered_json::object();
  p["idCarte"] = ParametresCommande(commande).Entier("idCarte");
  p["type"] = CONNEXION_CARTE;
  // ConnexionCarte deals with its own database errors; this catch is for what the push to the
  // browser may throw afterwards.
  try {
    ConnexionCarte(CONNEXION_CARTE, p);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TBorneInteractive: ") + e.what());
  }
}

// verrouSocket_ covers both the test and the opening, so two configuration requests at once cannot
// each open a channel. Here and in PousserCarte it is taken before verrou_; code that needs both
// must keep that order, or two threads could block each other.
void TBorneInteractive::OuvrirSocket() {
  std::lock_guard ouverture(verrouSocket_);
  if (webSocket_.Actif()) return;
  const int port = OuvrirPortWebSocket(webSocket_, PortWebSocket(), PORTS_ESSAYES_EN_PLUS,
                                       [](const std::string& message) {
                                         EcrireFichierLog("BorneInteractive.Configuration: " + message);
                                       });
  // The port opened may differ from the one asked for, and Configuration sends this field to the
  // browser as portWebSocket. Without this update the page would connect to a port nobody listens
  // on.
  std::lock_guard verrou(verrou_);
  iPortWebSocket_ = port;
}

// The table is fetched before the lock is taken, so other commands do not wait for it. The number,
// the code and the table then change together, and under the lock no reader finds a language
// paired with another one's texts. The number stored is the one the lookup returns, not the
// argument.
void TBorneInteractive::ChargerTraductionsBorne(int iLangueID) {
  const TLangueBorne langue = LangueBorneDepuisId(iLangueID);
  auto table = TraductionsBornePartagees(langue.iLangueID, ConfigInterface().sCheminBrenk);
  std::lock_guard verrou(verrou_);
  iLangueID_ = langue.iLangueID;
  sLangue_ = langue.sLangue;
  TraductionsBorne_ = std::move(table);
}

// Opens the channel before anything else because its port is part of the answer. The settings are
// read into locals, and the session changes only after the transaction has succeeded; a missing
// row or a database error returns earlier and leaves the former settings in force.
std::optional<std::string> TBorneInteractive::Configuration(int type, const ordered_json&) {
  OuvrirSocket();
  int iIndiceCentre;
  std::string idSession;
  int port;
  {
    std::lock_guard verrou(verrou_);
    iIndiceCentre = iIndiceCentre_;
    idSession = idSession_;
    port = iPortWebSocket_;
  }

  TEnr_ConfigurationBorne config;
  std::optional<TEnr_ConfirmationsPlanning> confirmations;
  ordered_json m = ordered_json::object();
  try {
    TOperation op(ModeTransaction::Lecture);
    auto lue = LireConfigurationBorne(op.sql(), idSession, NomOrdinateur(), AdresseIPLocaleRetenue());
    if (!lue) return Reponse(BORNE_SANS_CONFIGURATION, type);
    config = std::move(*lue);
    m["langue"] = LangueBorneDepuisId(config.iLangue).sLangue;
    m["style"] = ValeurTexteJSON(config.sStyle, true);
    m["impressionFiche"] = config.bImpression;
    m["planning"] = config.bPlanning;
    m["video"] = config.bVideo;
    m["fiche"] = config.bFiche;
    m["rechercheMuscle"] = config.bRechercheMuscle;
    m["rechercheNumero"] = config.bRechercheNumero;
    m["delaiVideo"] = config.iDelaiFilm;
    m["delaiPublicite"] = config.iDelai;
    m["portWebSocket"] = port;
    m["logo"] = ImageBorne(config.logo, "logo", config.idBorne);
    m["fond"] = ImageBorne(config.fond, "fond", config.idBorne);
    m["coach"] = config.bCoach;
    m["gestionVideo"] = config.iGestionVideo;
    m["login"] = config.bLogin;
    m["test"] = true;
    m["inbody"] = StationAvecInBody();
    // An index with no centre code leaves `confirmations` empty, and the session then keeps the
    // confirmation settings it had.
    if (const auto code = CodeCentreIndice(iIndiceCentre)) {
      confirmations = LireConfirmationsPlanning(op.sql(), *code);
    }
    ContexteActivation(iIndiceCentre, NOM_APPLICATION);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Configuration: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }

  // Only a configuration read whole changes the session.
  ChargerTraductionsBorne(config.iLangue);
  {
    std::lock_guard verrou(verrou_);
    idBorne_ = config.idBorne;
    iGestionVideo_ = config.iGestionVideo;
    idEmploye_ = config.idEmploye;
    sDossierFilm_ = Dossier(config.sDossierFilms);
    sDossierExercice_ = Dossier(config.sDossierExercice);
    iVideoDelai_ = config.iDelaiFilm;
    mills_Login_ = config.mills_Login;
    mills_Pwd_ = config.mills_Pwd;
    mills_Fichier_ = config.mills_Fichier;
    mills_Configuration_ = config.mills_Configuration;
    sBorneLibelle_ = config.sLibelle;
    // 0 stands for a setting left blank and becomes 7 days; a value such as 14 is kept as it is.
    iJourPlanning_ = config.iJourPlanning == 0 ? 7 : config.iJourPlanning;
    if (confirmations) {
      Planning_Confirmation_Email_ = confirmations->iEmail;
      Planning_Confirmation_SMS_ = confirmations->iSMS;
    }
  }
  // Runs once the new fields are in place and verrou_ has been released, as in Placer.
  PublierReglagesVideo();
  return Reponse(BORNE_OK, type, m);
}

// Checks the parameters, then the count of failures, then the database, so a member under refusal
// costs no query. The member is stored last, once the whole answer has been built: if the photo or
// the JSON throws, nobody is logged in.
std::optional<std::string> TBorneInteractive::ConnexionClient(int type, const ordered_json& p) {
  const ParametresCommande parametres(p);
  const auto email = parametres.Texte("email");
  const auto code = parametres.Texte("code");
  if (!email || email->empty() || !code || code->empty()) return Reponse(BORNE_PARAMETRE, type);
  {
    std::lock_guard verrou(verrou_);
    // The previous member is cleared before the check, so a failed attempt does not leave the
    // kiosk open in someone else's name. A request without an e-mail or a code returns earlier and
    // changes nothing.
    ClientConnecte_ = TEnr_InformationClient{};
  }
  // Kiosks stand in the club: only the member is counted, never the kiosk's address.
  TLimiteurTentatives& limiteur = *dependances_.limiteurConnexion;
  const std::string cle = CleMembre(*email);
  // A refusal gives the same answer as a wrong code; only the log tells them apart.
  if (limiteur.Refuser(cle)) return Reponse(BORNE_AUCUN_CLIENT, type);
  try {
    TOperation op(ModeTransaction::Lecture);
    // Two hashes are passed, one of the upper-cased code and one of the code as typed: for "ab12",
    // those of "AB12" and "ab12".
    const auto membre =
        ChercherMembreParCode(op.sql(), *email, {MD5Texte(MajusculesUtf8(*code)), MD5Texte(*code)});
    if (!membre) {
      // Only a lookup that finds nobody is counted. A database error goes to the catch without
      // touching the count, so an outage does not lock members out.
      if (limiteur.Compter(cle)) {
        EcrireFichierLog("Borne.ConnexionClient: trop d'échecs (" + cle + "), tentatives refusées pendant " +
                         std::to_string(limiteur.RefusRestant(cle).count()) + " s");
      }
      return Reponse(BORNE_AUCUN_CLIENT, type);
    }
    // A success clears the count, so mistakes spread over several visits do not add up to a
    // refusal.
    limiteur.Oublier(cle);
    const ordered_json photo =
        ValeurImageJSON(membre->photo, "client", membre->sExtension, true, membre->client.ID);
    const ordered_json m = MembresClient(membre->client, photo, true);
    {
      std::lock_guard verrou(verrou_);
      ClientConnecte_ = membre->client;
    }
    return Reponse(BORNE_OK, type, m);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.ConnexionClient: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
}

// Needs nobody to be logged in: with no member it resets an empty record and answers the same.
std::optional<std::string> TBorneInteractive::DeconnexionClient(int type, const ordered_json&) {
  {
    std::lock_guard verrou(verrou_);
    ClientConnecte_ = TEnr_InformationClient{};
  }
  return Reponse(BORNE_OK, type);
}

// The code is put in lower case before the comparison, so "FR" on a kiosk already in "fr" loads
// nothing. The choice lasts until the next configuration command, which loads the kiosk's own
// language again.
std::optional<std::string> TBorneInteractive::ChangerLangue(int type, const ordered_json& p) {
  const auto texte = ParametresCommande(p).Texte("langue");
  if (!texte || texte->empty()) return Reponse(BORNE_PARAMETRE, type);
  const std::string code = Minuscules(*texte);
  if (code == Langue()) {
    Log("Fonction 30003: Pas de changement de langue");
    return Reponse(BORNE_OK, type);
  }
  ChargerTraductionsBorne(LangueBorneDepuisCode(code).iLangueID);
  return Reponse(BORNE_OK, type);
}

// Only an absent style is refused: an empty one is passed on and saved. The row written is that of
// the kiosk number Configuration stored, so it has to have run before.
std::optional<std::string> TBorneInteractive::SauverStyle(int type, const ordered_json& p) {
  const auto style = ParametresCommande(p).Texte("style");
  if (!style) return Reponse(BORNE_PARAMETRE, type);
  try {
    TOperation op(ModeTransaction::Ecriture);
    EnregistrerStyle(op.sql(), IdBorne(), *style);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.SauverStyle: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type);
}

// Both process names are tried each time and the results are ignored, so the answer is a success
// even when no browser was running.
std::optional<std::string> TBorneInteractive::FermerNavigateur(int type, const ordered_json&) {
  // The kiosk page runs in Chromium or Chrome on the server machine.
  for (const char* nom : {"chromium", "chrome"}) dependances_.arreterProcessus(nom);
  return Reponse(BORNE_OK, type);
}

std::optional<std::string> TBorneInteractive::PriseDeControle(int type, const ordered_json&) {
  // exchange sets the flag and returns its former value in one step, so of two simultaneous
  // requests one goes on and the other is told that help is being started. A separate test and
  // assignment could let both through.
  if (bPriseDeControleEnCours_.exchange(true)) return Reponse(BORNE_ASSISTANCE_EN_COURS, type);
  // Lowers the flag on each way out, exceptions included. It is declared after the test above, so
  // a refused request does not lower the flag of the one in progress.
  struct FinAssistance {
    std::atomic<bool>& drapeau;
    ~FinAssistance() { drapeau = false; }
  } fin{bPriseDeControleEnCours_};

  // Only a program the club installed on this machine runs; nothing is downloaded.
  const std::string programme = ConfigInterface().sProgrammeAssistance;
  std::string raison = ProgrammeAssistanceInutilisable(programme);
  // The program is started only when no reason against it was found, and a failed start fills the
  // same variable, so one branch below handles both cases.
  if (raison.empty() && !dependances_.lancerProgramme(programme, {})) {
    raison = "le programme d'assistance ne démarre pas: " + programme;
  }
  if (!raison.empty()) {
    EcrireFichierLog("PriseDeControle: " + raison);
    return Reponse(BORNE_ASSISTANCE_INDISPONIBLE, type);
  }
  Log("PriseDeControle: " + programme);
  return Reponse(BORNE_OK, type);
}

// Returns no text in any case, since the outcome reaches the browser through PousserCarte. The
// number -1 is ignored. An unknown card pushes an empty set of members and leaves the logged-in
// member as it was, while a database error pushes nothing.
std::optional<std::string> TBorneInteractive::ConnexionCarte(int, const ordered_json& p) {
  const std::int64_t idCarte = ParametresCommande(p).Entier("idCarte");
  if (idCarte == -1) return std::nullopt;
  ordered_json m = ordered_json::object();
  // The read-only transaction ends after the push: the browser does not wait for its rollback.
  std::optional<TOperation> op;
  try {
    op.emplace(ModeTransaction::Lecture);
    if (const auto membre = ChercherMembreParCarte(op->sql(), idCarte)) {
      const ordered_json photo =
          ValeurImageJSON(membre->photo, "client", membre->sExtension, true, membre->client.ID);
      m = MembresClient(membre->client, photo, false);
      // Released at the end of this block, before the push: PousserCarte takes verrouSocket_ and
      // then verrou_, so still holding verrou_ there would reverse the order.
      std::lock_guard verrou(verrou_);
      ClientConnecte_ = membre->client;
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InsertionCarte: ") + e.what());
    return std::nullopt;
  }
  PousserCarte(m);
  Log("Insertion - Reponse: " + EcrireJSON(m));
  return std::nullopt;
}

// Sends to every browser connected to the channel. With the channel closed or no browser
// connected, the message is logged and dropped; it is not queued for later.
void TBorneInteractive::PousserCarte(const ordered_json& membres) {
  {
    std::lock_guard ouverture(verrouSocket_);
    const int port = PortWebSocket();
    // Reopens the channel on the port already announced, not on the next free one, because the
    // page knows only that port. A port of 0 means there is none to reopen. If reopening fails,
    // the test below finds the channel inactive and logs the message.
    if (!webSocket_.Actif() && port != 0) {
      try {
        webSocket_.Activer(port);
      } catch (const std::exception& e) {
        EcrireFichierLog(std::string("Réactivation socket: ") + e.what());
      }
    }
  }
  if (!webSocket_.Actif()) {
    Log("Socket désactivé (Insertion carte): " + EcrireJSON(membres));
    return;
  }
  if (webSocket_.NombreClients() == 0) {
    Log("Aucun client connecté");
    return;
  }
  webSocket_.EnvoyerATous(MessagePoussee(IdSession(), CONNEXION_CARTE, MembresDe(membres)));
}

// Checks in turn that a member is logged in, that the station has an analyser, that the measuring
// data are usable and that the member has the right to the machine. A success only says the test
// has started; its result comes later as a push from PousserFinInBody.
std::optional<std::string> TBorneInteractive::LancerTestInBody(int type, const ordered_json&) {
  const TEnr_InformationClient client = ClientConnecte();
  if (client.ID == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const TEnr_ConfigMaterielle* analyseur = AnalyseurStation();
  if (!analyseur) return Reponse(BORNE_INBODY_INDISPONIBLE, type);

  TEnr_MachineINBODY machine;
  machine.iTypePort = analyseur->iTypePort;
  machine.iNumeroPort = analyseur->iNumeroPort;
  machine.idClient = client.ID;
  machine.sMachine = analyseur->sNomMateriel;
  machine.iTypeMateriel = analyseur->iTypeMateriel;
  {
    std::lock_guard verrou(verrou_);
    machine.iIndiceCentre = iIndiceCentre_;
  }
  // A check that could not be made starts nothing: the analyser would measure somebody the
  // club never allowed, or with the wrong data.
  bool bAutorise = false;
  try {
    TOperation op(ModeTransaction::Lecture);
    if (const auto membre = LireMembreInBody(op.sql(), client.ID)) {
      machine.iSexe = membre->iSexe;
      // Rounds to the nearest whole number, halves away from zero: 172.4 gives 172 and 172.5 gives
      // 173. A height of 0.4 gives 0 and is refused by the test below.
      machine.iTaille = static_cast<std::int32_t>(std::lround(membre->dTaille));
      machine.iAge = CalculerAge(membre->naissance);
    }
    // Also stops a member record whose height or age is missing or zero. The right to the machine
    // is queried only after this, so incomplete data is reported before a lack of permission.
    if (machine.iSexe == 2 || machine.iTaille <= 0 || machine.iAge <= 0) return Reponse(BORNE_INBODY_DONNEES, type);
    bAutorise = DroitMaterielMembre(op.sql(), client.ID, machine.iTypeMateriel);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.LancerTestInBody: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  if (!bAutorise) return Reponse(BORNE_NON_AUTORISE, type, ordered_json{{"ctxCode", "NOT_AUTHORIZED"}});

  // The measurement can outlast the session. The callback holds a weak pointer, so it does not
  // keep the session alive, and it does nothing if the session has gone.
  const std::weak_ptr<TBorneInteractive> soi = weak_from_this();
  const bool lance = dependances_.testsInBody->Lancer(machine, [soi](FinTestInBody fin) {
    if (const auto borne = soi.lock()) borne->PousserFinInBody(fin);
  });
  // Shares its error code with a station that has no analyser; the ctxCode INBODY_BUSY is what
  // lets the page tell the two apart.
  if (!lance) return Reponse(BORNE_INBODY_INDISPONIBLE, type, ordered_json{{"ctxCode", "INBODY_BUSY"}});
  Log("Borne.LancerTestInBody: " + machine.sMachine + ", client " + std::to_string(client.ID));
  return Reponse(BORNE_OK, type);
}

std::optional<std::string> TBorneInteractive::FonctionTEP(int code, const ordered_json& p) {
  using Fonction = TEnr_ReponseFonction (*)(const RequeteTEP&, const TContexteTEP&);
  // The order must follow the codes, since the position is the code less 30090: 30097 gives 7,
  // TEP_AjoutBut. A code routed here without an entry makes at() throw instead of reading past the
  // array.
  static constexpr std::array<Fonction, 9> FONCTIONS{
      TEP_ListerUnite,     TEP_ListerGroupeParametre, TEP_ListerParametre,
      TEP_InformationClient, TEP_DetailTest,          TEP_ListerTest,
      TEP_MiseAJourProfil, TEP_AjoutBut,              TEP_Comparaison};
  // Copied in one go under the lock, so the number, sex, height and birth date belong to the same
  // member even if another logs in meanwhile, and the function itself runs without the lock.
  TContexteTEP contexte;
  {
    std::lock_guard verrou(verrou_);
    contexte.idClient = ClientConnecte_.ID;
    contexte.iSexe = ClientConnecte_.Sexe;
    contexte.iTaille = ClientConnecte_.Taille;
    contexte.dtNaissance = ClientConnecte_.DateNaissance;
    contexte.iIndiceCentre = iIndiceCentre_;
  }
  const TEnr_ReponseFonction r = FONCTIONS.at(static_cast<std::size_t>(code - 30090))(p, contexte);
  return ReponseJSON(IdSession(), r.sReponse, r.idErreur, code);
}

// Called back when a measurement ends, which may be long after the browser's request was answered.
// If the channel is closed or no browser is connected, the result is only logged.
void TBorneInteractive::PousserFinInBody(FinTestInBody fin) {
  const ordered_json membres{{"resultat", TexteFinTestInBody(fin)}};
  if (!webSocket_.Actif() || webSocket_.NombreClients() == 0) {
    Log("Fin de mesure InBody sans navigateur à prévenir: " + EcrireJSON(membres));
    return;
  }
  webSocket_.EnvoyerATous(MessagePoussee(IdSession(), FIN_TEST_INBODY, MembresDe(membres)));
}

// Writes in a transaction of its own, apart from the command's. Errors are logged and go no
// further, because the command has already been carried out by then.
void TBorneInteractive::LogUtilisation(int code, const std::optional<std::string>& sDetail) {
  try {
    TOperation op(ModeTransaction::Ecriture);
    std::string libelle;
    {
      std::lock_guard verrou(verrou_);
      libelle = sBorneLibelle_;
    }
    EnregistrerUtilisation(op.sql(), libelle, code, sDetail);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.LogUtilisation: ") + e.what());
  }
}

// The factory keeps a reference to the network context, which must outlive it and its sessions.
// The dependencies are copied into each session, but the limiter is a shared pointer, so all of
// them count in the same place.
FabriqueSession FabriqueBorne(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                              TBorneInteractive::Dependances dependances) {
  // One count of failed log-ins for every kiosk: a member is not guessed kiosk after kiosk.
  if (!dependances.limiteurConnexion) {
    dependances.limiteurConnexion = std::make_shared<TLimiteurTentatives>(REGLE_CONNEXION_MEMBRE);
  }
  return [&reseau, hub = std::move(hub), dependances](const ContexteSession& ctx) {
    // The order matters: the shared_ptr must exist before Placer asks for a weak pointer, and the
    // session gets its identifier before it can receive card events. The subscription is stored in
    // the session so that the destructor can end it. With no hub the kiosk works without card
    // log-ins.
    auto borne = std::make_shared<TBorneInteractive>(reseau, dependances);
    borne->Placer(ctx.idSession, ctx.iPortWebSocket, ctx.iSlot);
    if (hub) borne->GarderAbonnement(hub->Abonner(GenreEvenement::CarteBorne, ctx.idSession, borne));
    return SessionCreee{std::move(borne), ctx.idSession};
  };
}

}  // namespace valdrix
