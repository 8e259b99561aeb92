/*
 * Answers a planning screen's JSON commands and pushes class changes to its browsers. A request
 * enters through TraiterRequete or Executer, is matched by code in COMMANDES and runs one handler,
 * whose members Reponse adds to the common envelope. Changes travel the other way, from the event
 * hub through ChangementsPlanning to Pousser. Both paths share the session's identifier, and what
 * they need from the guarded fields is copied out before any database work. Placer has to run
 * before InitialiserSocket, whose search starts at the port it stored.
 */
#include "planning/tv_session.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/local_address.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "db/centres.hpp"
#include "db/row_reader.hpp"
#include "db/transaction.hpp"
#include "planning/tv_notifications.hpp"
#include "planning/tv_planning.hpp"

#include <algorithm>
#include <limits>
#include <random>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// The push channel tries its first port and a hundred more: several screens and other programs
// share the range.
constexpr int PORTS_ESSAYES_EN_PLUS = 100;

// The socket test makes up a burst for the screens, never more than the push channel keeps
// for a browser: a larger count would cut the screens it is meant to test, and hold a request
// worker and its memory for as long as the sender likes.
constexpr std::int64_t COMPTE_TEST_MAX = 100;

// A negative count becomes 0 and 5000 becomes 100. The clamp works on 64 bits before the cast, so
// a huge number cannot wrap when narrowed to int.
int Compte(const ordered_json& p, const char* cle) {
  const std::int64_t n = ParametresCommande(p).Entier(cle);
  return static_cast<int>(std::clamp<std::int64_t>(n, 0, COMPTE_TEST_MAX));
}

// Draws from 0 to 19, both included. Each thread seeds its own generator once, so concurrent
// requests draw without a lock.
int Hasard() {
  thread_local std::mt19937 generateur{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 19)(generateur);
}

// No centre matches no slot.
std::int32_t CodeCentre(int iIndiceCentre) { return CodeCentreIndice(iIndiceCentre).value_or(-1); }

// The result points into `panneaux`, so the caller must keep that list alive while using it; null
// when no panel has this id.
const TEnr_Panneau* ChercherPanneau(const std::vector<TEnr_Panneau>& panneaux, std::int64_t id) {
  const auto it = std::find_if(panneaux.begin(), panneaux.end(), [id](const TEnr_Panneau& p) { return p.id == id; });
  return it == panneaux.end() ? nullptr : &*it;
}

}  // namespace

// 60004 (RESERVATION) is the code of the pushed changes: asked for, it is unknown like any code
// not listed.
const std::array<EntreeCommande<TPlanningTV::Operation>, 5> TPlanningTV::COMMANDES{{
    {60000, "CONFIG", AccesCommande::Ouverte, &TPlanningTV::Configuration},
    {60001, "PLANNING", AccesCommande::Ouverte, &TPlanningTV::ListerPlanning},
    {60002, "ACTIVITY_LIST", AccesCommande::Ouverte, &TPlanningTV::ListerTache},
    {60003, "ROOM_LIST", AccesCommande::Ouverte, &TPlanningTV::ListerLieu},
    {69999, "TEST", AccesCommande::Ouverte, &TPlanningTV::TesterSocket},
}};

TPlanningTV::TPlanningTV(boost::asio::io_context& reseau, LimitesWebSocket limites)
    : webSocket_(reseau, limites) {}

TPlanningTV::~TPlanningTV() {
  // Out of the hub's list first: no further delivery is then queued for a session whose channel is
  // closing.
  abonnement_.Quitter();
  webSocket_.Desactiver();
}

void TPlanningTV::Placer(const std::string& idSession, int iPortWebSocket) {
  std::lock_guard verrou(verrou_);
  idSession_ = idSession;
  iPortWebSocket_ = iPortWebSocket;
}

std::string TPlanningTV::IdSession() const {
  std::lock_guard verrou(verrou_);
  return idSession_;
}

int TPlanningTV::PortWebSocket() const {
  std::lock_guard verrou(verrou_);
  return iPortWebSocket_;
}

std::int64_t TPlanningTV::IdConfiguration() const {
  std::lock_guard verrou(verrou_);
  return idConfiguration_;
}

// Copies the shared pointer, not the panels: a list obtained here stays unchanged and alive even
// if a reload swaps in another one meanwhile.
TPlanningTV::Panneaux TPlanningTV::ListePanneaux() const {
  std::lock_guard verrou(verrou_);
  return lstPanneau_;
}

std::string TPlanningTV::Reponse(int idErreur, int type, const ordered_json& membres) const {
  ordered_json r = EnveloppeJSON(IdSession(), idErreur, type);
  // Assigned after the envelope, so a member with the same key as an envelope field would replace
  // it.
  for (const auto& [cle, valeur] : membres.items()) r[cle] = valeur;
  return EcrireJSON(r);
}

void TPlanningTV::TraiterRequete(const TRequeteHttp& /*ARequestInfo*/, TReponseHttp& AResponseInfo,
                                 const TCommandeRecue& commande) {
  // Only the body is written; the rest of the response stays as the caller prepared it.
  AResponseInfo.message.body() = Repondre(commande);
}

std::string TPlanningTV::Executer(const ordered_json& ParametreJSON) {
  return Repondre(TCommandeRecue(ParametreJSON));
}

std::string TPlanningTV::Repondre(const TCommandeRecue& commande) {
  const int type = commande.TypeRecu();
  // The answers for requests that no handler completes: 106 for an unknown command, 107 for a
  // parameter, 102 for the database. Each carries the type received.
  const IssuesCommande<std::string, Operation> issues{
      "TPlanningTV",
      nullptr,
      [&](const EntreeCommande<Operation>*) { return Reponse(PLANNING_TV_COMMANDE_INCONNUE, type); },
      [&] { return Reponse(PLANNING_TV_PARAMETRE, type); },
      [&] { return Reponse(PLANNING_TV_ERREUR_BASE, type); },
  };
  return ExecuterCommande(COMMANDES, commande, type, issues, [&](const EntreeCommande<Operation>& e) {
    // `traiter` is a pointer to a member function, so it is called on this session; the type goes
    // along because the handler puts it in its answer.
    return (this->*(e.traiter))(type, commande.Json());
  });
}

void TPlanningTV::InitialiserSocket() {
  // Each failure moves the search on by one port.
  int essaye = PortWebSocket();
  const int port = OuvrirPortWebSocket(webSocket_, essaye, PORTS_ESSAYES_EN_PLUS,
                                       [&essaye](const std::string& message) {
                                         // The callback receives only the message, so the port it
                                         // concerns is found by counting: starting from 9000, the
                                         // third failure is logged as 9002.
                                         const int echoue = essaye++;
                                         // Taken ports are expected among a hundred.
                                         if (message.find(MESSAGE_PORT_PRIS) != std::string::npos) return;
                                         EcrireFichierLog("[Planning TV] InitialiserSocket (" +
                                                          std::to_string(echoue) + ") : " + message);
                                       });
  // The search ran without the lock; only its result is stored under it. ChargerConfiguration
  // reads this port afterwards, so a configuration loaded earlier was built with the starting
  // port.
  std::lock_guard verrou(verrou_);
  iPortWebSocket_ = port;
}

// Works in three stages: copies the session's fields under the lock, reads the database without
// it, then locks again to publish the identifier and the panels together. A missing row or an
// exception leaves the previous configuration in place.
std::optional<ordered_json> TPlanningTV::ChargerConfiguration() {
  TEnr_EcranTV ecran;
  {
    std::lock_guard verrou(verrou_);
    ecran.idSession = idSession_;
    ecran.iPortWebSocket = iPortWebSocket_;
    ecran.iCodeCentre = CodeCentre(iIndiceCentre_);
  }
  ecran.sNomOrdinateur = NomOrdinateur();
  ecran.sAdresseServeur = AdresseIPLocaleRetenue();
  ecran.dossierTemporaire = ConfigInterface().sCheminTemporaire;

  std::optional<TEnr_ConfigurationTV> config;
  {
    // The inner block ends the operation before the lock is taken again.
    TOperation op(ModeTransaction::Lecture);
    config = LireConfigurationTV(op.sql(), ecran);
  }
  if (!config) return std::nullopt;
  auto panneaux = std::make_shared<const std::vector<TEnr_Panneau>>(std::move(config->planning.lstPanneau));
  std::lock_guard verrou(verrou_);
  idConfiguration_ = config->planning.idConfiguration;
  lstPanneau_ = std::move(panneaux);
  return std::move(config->membres);
}

// Success is judged by the identifier alone, so a missing row and a caught exception both give
// false. The identifier then stays at -1 and the next request tries again. Two simultaneous first
// requests may both load; the last one to publish stands.
bool TPlanningTV::ConfigurationPrete(const char* routine) {
  if (IdConfiguration() != -1) return true;
  try {
    ChargerConfiguration();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(routine) + e.what());
  }
  return IdConfiguration() != -1;
}

// Reloads on every request, unlike ConfigurationPrete, so a browser picks up changed panels by
// asking again. When no row serves the screen the answer is still 0, with the envelope alone; a
// database error gives 102.
std::string TPlanningTV::Configuration(int type, const ordered_json&) {
  try {
    const auto membres = ChargerConfiguration();
    if (!membres) return Reponse(PLANNING_TV_OK, type);
    return Reponse(PLANNING_TV_OK, type, *membres);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("PlanningTV.Configuration: ") + e.what());
    return Reponse(PLANNING_TV_ERREUR_BASE, type);
  }
}

std::string TPlanningTV::ListerPlanning(int type, const ordered_json& p) {
  // A browser may ask for classes before its configuration: it is loaded on demand, and a load
  // that fails answers 107 like an unknown panel.
  if (!ConfigurationPrete("PlanningTV.Configuration: ")) return Reponse(PLANNING_TV_PARAMETRE, type);
  // Kept to the end of the method because `panneau` points into it.
  const Panneaux panneaux = ListePanneaux();
  // Without the panel there is no window to show: the request is refused rather than guessed.
  const TEnr_Panneau* panneau = ChercherPanneau(*panneaux, ParametresCommande(p).Entier("idPanel"));
  if (!panneau) return Reponse(PLANNING_TV_PARAMETRE, type);
  int iIndiceCentre;
  {
    std::lock_guard verrou(verrou_);
    iIndiceCentre = iIndiceCentre_;
  }
  try {
    TOperation op(ModeTransaction::Lecture);
    ordered_json m = ordered_json::object();
    // The window is worked out from the current date at each request, so a screen left on moves to
    // the next day without reloading its configuration.
    m["data"] = ListerCreneauxTV(op.sql(), CodeCentre(iIndiceCentre),
                                 PeriodePanneau(*panneau, DateHeure::Maintenant()), *panneau);
    return Reponse(PLANNING_TV_OK, type, m);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("PlanningTV.ListerPlanning: ") + e.what());
    return Reponse(PLANNING_TV_ERREUR_BASE, type);
  }
}

// Depends on neither panel nor centre, so it answers even when no configuration is loaded.
std::string TPlanningTV::ListerTache(int type, const ordered_json&) {
  try {
    TOperation op(ModeTransaction::Lecture);
    ordered_json m = ordered_json::object();
    m["activities"] = ListerTachesTV(op.sql());
    return Reponse(PLANNING_TV_OK, type, m);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("PlanningTV.ListerTache: ") + e.what());
    return Reponse(PLANNING_TV_ERREUR_BASE, type);
  }
}

std::string TPlanningTV::ListerLieu(int type, const ordered_json&) {
  try {
    // Opened inside the try, so that a failure to start the operation also answers 102 instead of
    // leaving the handler.
    TOperation op(ModeTransaction::Lecture);
    ordered_json m = ordered_json::object();
    m["rooms"] = ListerLieuxTV(op.sql());
    return Reponse(PLANNING_TV_OK, type, m);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("PlanningTV.ListerLieu: ") + e.what());
    return Reponse(PLANNING_TV_ERREUR_BASE, type);
  }
}

std::string TPlanningTV::TesterSocket(int type, const ordered_json& p) {
  const int countAdd = Compte(p, "countAdd");
  const int countDelete = Compte(p, "countDelete");
  // With both counts at 0 one addition is made, so a bare test still shows something. With
  // countAdd 0 and countDelete 3, three cancellations go out and no addition.
  const int ajouts = countAdd == 0 && countDelete == 0 ? 1 : countAdd;
  if (!ConfigurationPrete("PlanningTV.TesterSocket: ")) return Reponse(PLANNING_TV_PARAMETRE, type);
  const Panneaux panneaux = ListePanneaux();
  const TEnr_Panneau* panneau = ChercherPanneau(*panneaux, ParametresCommande(p).Entier("idPanel"));
  // More lenient than ListerPlanning: an unknown panel falls back to the first one, since the test
  // only needs a period to draw from.
  if (!panneau && !panneaux->empty()) panneau = &panneaux->front();
  // A configuration without panels still tests the feed, on today's classes.
  const TEnr_PeriodeTV periode = PeriodePanneau(panneau ? *panneau : TEnr_Panneau{}, DateHeure::Maintenant());
  const std::int64_t idClient = ConfigInterface().idClientTestPlanningTV;
  try {
    std::vector<TEnr_ChangementPlanning> ajoutes;
    std::vector<TEnr_ChangementPlanning> annules;
    {
      // Every change is built before the first is pushed: a database error in either loop answers
      // 102 with nothing sent, and the operation is closed before the network is used.
      TOperation op(ModeTransaction::Lecture);
      for (int i = 0; i < ajouts; ++i) ajoutes.push_back(AjoutTestTV(op.sql(), idClient, periode, Hasard()));
      for (int i = 0; i < countDelete; ++i) annules.push_back(AnnulationTestTV(op.sql(), periode, Hasard()));
    }
    Pousser(POUSSEE_TEST_PLANNING, ajoutes);
    Pousser(POUSSEE_TEST_PLANNING, annules);
    return Reponse(PLANNING_TV_OK, type);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("PlanningTV.TesterSocket: ") + e.what());
    return Reponse(PLANNING_TV_ERREUR_BASE, type);
  }
}

// Sends one message per change, in the order of the list, to every connected browser. The channel
// is checked before each one, so a burst stops when it closes; the remaining changes are dropped,
// not kept for later.
void TPlanningTV::Pousser(int type, const std::vector<TEnr_ChangementPlanning>& changements) {
  const std::string idSession = IdSession();
  for (const TEnr_ChangementPlanning& c : changements) {
    if (!webSocket_.Actif()) return;
    webSocket_.EnvoyerATous(MessagePoussee(idSession, type, MembresChangementPlanning(c, type)));
  }
}

void TPlanningTV::NotificationPlanning(const std::vector<TEnr_ChangementPlanning>& changements) {
  if (!webSocket_.Actif()) return;
  Pousser(POUSSEE_CHANGEMENT_PLANNING, changements);
}

// The hub sets `bEffacer` for the first subscriber of a batch only, so the queue is cleared by one
// screen on behalf of all. The clearing does not depend on the push: it also happens when this
// screen's channel is closed.
void TPlanningTV::ChangementsPlanning(const TLotChangementsPlanning& lot, bool bEffacer) {
  NotificationPlanning(lot.changements);
  if (bEffacer) NotificationEffacement(lot.idMax);
}

void TPlanningTV::NotificationEffacement(std::int64_t idMax) {
  try {
    TOperation op(ModeTransaction::Ecriture);
    EffacerChangementsTV(op.sql(), idMax);
    op.Valider();
  } catch (const std::exception& e) {
    // Logged and not passed on: the rows stay queued, but the hub keeps the last identifier it
    // read and asks for what follows, so its screens are not shown them twice.
    EcrireFichierLog(std::string("NotificationEffacement: ") + e.what());
  }
}

FabriqueSession FabriquePlanningTV(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                                   LimitesWebSocket limites) {
  // `reseau` is captured by reference and must outlive the factory; `hub` is shared, so the
  // factory keeps it alive.
  return [&reseau, hub = std::move(hub), limites](const ContexteSession& ctx) {
    auto ecran = std::make_shared<TPlanningTV>(reseau, limites);
    ecran->Placer(ctx.idSession, ctx.iPortWebSocket);
    // The hub receives a weak reference, which needs the session to be in its shared pointer
    // already. The session in turn owns the subscription, so its end withdraws it.
    if (hub) ecran->GarderAbonnement(hub->Abonner(GenreEvenement::ChangementPlanning, ctx.idSession, ecran));
    return SessionCreee{std::move(ecran), ctx.idSession};
  };
}

}  // namespace valdrix
