/*
 * Answers the instant planning's commands and pushes card and demonstration documents to the
 * browser over a WebSocket. A command goes through Repondre, which takes the lock and has the
 * handler found in COMMANDES run; the handler works through `dbBorne_` and returns a JSON
 * envelope. `client_`, the member on display, ties the calls together: a card or the demonstration
 * log-in sets it, and listing, booking and cancelling act on it without the browser naming anyone.
 * Cards arrive outside the command path, so InsertionCarte takes the same lock itself.
 * InitialiserSocket can change the port that LireConfiguration reports, so it has to run first.
 */
#include "planning/access_session.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/row_reader.hpp"
#include "db/sql_errors.hpp"
#include "push/push_messages.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <filesystem>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// Given to the connection as the program name of its audit context.
constexpr const char* NOM_APPLICATION = "BorneInteractive";
// The push channel tries its first port and ten more.
constexpr int PORTS_ESSAYES_EN_PLUS = 10;
// Author's text of a cancellation made at the turnstile ("Borne Interactive").
constexpr int TEXTE_ANNULATION = 304;

// A member read as the commands read their identifiers: -1 when absent, and -1 with the reason
// written after `prefixe` in the error log when it cannot be read.
std::int64_t LireIdentifiant(const ordered_json& p, const char* cle, const std::string& prefixe) {
  // One value for both cases lets callers make a single test; an id sent as -1 is refused the same
  // way.
  try {
    return ParametresCommande(p).EntierStrict(cle).value_or(-1);
  } catch (const std::exception& e) {
    EcrireFichierLog(prefixe + e.what());
    return -1;
  }
}

// The club's logo as the browser fetches it from the working folder, or null.
ordered_json LogoCentre(std::optional<std::int32_t> code) {
  if (!code) return nullptr;
  const auto nom = LogoCentreDisponible(ConfigInterface().sCheminTemporaire, *code);
  // Both branches are spelled as ordered_json because the conditional needs one common type.
  return nom ? ordered_json(*nom) : ordered_json(nullptr);
}

}  // namespace

// All six commands are open, so the handlers that need a member test `client_.ID` themselves. The
// array size must follow the rows: one row too many does not compile, one too few leaves an empty
// entry.
const std::array<EntreeCommande<TPlanningAcces::Operation>, 6> TPlanningAcces::COMMANDES{{
    {50000, "CONFIGURATION", AccesCommande::Ouverte, &TPlanningAcces::LireConfiguration},
    {50001, "LIST_ACTIVITIES", AccesCommande::Ouverte, &TPlanningAcces::LireInformationClient},
    {50002, "RESERVATION_CREATE", AccesCommande::Ouverte, &TPlanningAcces::CreerReservation},
    {50003, "RESERVATION_CANCEL", AccesCommande::Ouverte, &TPlanningAcces::AnnulerReservation},
    {50004, "OPEN_TOURNIQUET", AccesCommande::Ouverte, &TPlanningAcces::OuvrirTourniquet},
    {59999, "LOGIN_DEMO", AccesCommande::Ouverte, &TPlanningAcces::ConnexionDemo},
}};

TPlanningAcces::TPlanningAcces(boost::asio::io_context& reseau, LimitesWebSocket limites)
    : webSocket_(reseau, limites), dtDerniereCommande_(DateHeure::Maintenant()) {
  dbBorne_ = std::make_unique<TConnexionAcces>(DefinitionBrenkPooled(ConfigInterface(), false),
                                               iIndiceCentre_, NOM_APPLICATION);
  // A database that is down does not prevent the session from being created: Executer calls
  // Connecter again at the next command.
  try {
    dbBorne_->Connecter();
  } catch (const std::exception& e) {
    EcrireFichierLog("BorneAcces.Create: " + MessageErreurSql(e));
    // Connecter threw before reaching ContexteActivation, so the line that method writes without a
    // connection is written here.
    EcrireFichierLog("ContexteActivation: base déconnectée");
  }
}

TPlanningAcces::~TPlanningAcces() {
  // The subscription is left before the socket stops, so that card events end first.
  abonnement_.Quitter();
  webSocket_.Desactiver();
}

// The factory calls this before handing the session out. The port is the one asked for;
// InitialiserSocket may replace it.
void TPlanningAcces::Placer(const std::string& idSession, int iPortWebSocket) {
  std::lock_guard verrou(CriticalSection_);
  idSession_ = idSession;
  iPortWebSocket_ = iPortWebSocket;
}

std::string TPlanningAcces::IdSession() const {
  std::lock_guard verrou(CriticalSection_);
  return idSession_;
}

int TPlanningAcces::PortWebSocket() const {
  std::lock_guard verrou(CriticalSection_);
  return iPortWebSocket_;
}

// Returns a copy made under the lock, since a card can replace `client_` at any moment.
TEnr_InformationClient TPlanningAcces::ClientCourant() const {
  std::lock_guard verrou(CriticalSection_);
  return client_;
}

// Reads `idSession_` without locking, so callers must already hold the lock. Members are copied
// after the envelope: one with the same key as an envelope field would overwrite it.
std::string TPlanningAcces::Reponse(int idErreur, int type, const ordered_json& membres) const {
  ordered_json r = EnveloppeJSON(idSession_, idErreur, type);
  for (const auto& [cle, valeur] : membres.items()) r[cle] = valeur;
  return EcrireJSON(r);
}

void TPlanningAcces::TraiterRequete(const TRequeteHttp& /*ARequestInfo*/, TReponseHttp& AResponseInfo,
                                    const TCommandeRecue& commande) {
  // Without an answer the body is left untouched.
  if (auto corps = Repondre(commande)) AResponseInfo.message.body() = std::move(*corps);
}

std::optional<std::string> TPlanningAcces::Executer(const ordered_json& ParametreJSON) {
  return Repondre(TCommandeRecue(ParametreJSON));
}

std::optional<std::string> TPlanningAcces::Repondre(const TCommandeRecue& commande) {
  const int type = commande.TypeRecu();
  // Held for the whole command, database work included, so a card presented meanwhile waits until
  // the answer is built.
  std::lock_guard verrou(CriticalSection_);
  // Refreshed before the code is looked up, so an unknown command counts as activity too; a card
  // does not.
  dtDerniereCommande_ = DateHeure::Maintenant();
  // Unknown codes are answered with nothing.
  const IssuesCommande<std::optional<std::string>, Operation> issues{
      "BorneAcces.TraiterRequete",
      nullptr,
      [](const EntreeCommande<Operation>*) { return std::optional<std::string>(); },
      [&] { return std::optional<std::string>(Reponse(ACCES_PARAMETRE, type)); },
      [&] { return std::optional<std::string>(Reponse(ACCES_ERREUR_BASE, type)); },
  };
  // Handlers catch the database errors of their own operations; what still escapes them is left to
  // ExecuterCommande and `issues`.
  return ExecuterCommande(COMMANDES, commande, type, issues, [&](const EntreeCommande<Operation>& e) {
    return std::optional<std::string>((this->*(e.traiter))(type, commande.Json()));
  });
}

void TPlanningAcces::InitialiserSocket() {
  std::lock_guard verrou(CriticalSection_);
  // Makes repeated calls harmless: an active socket keeps its port.
  if (webSocket_.Actif()) return;
  iPortWebSocket_ = OuvrirPortWebSocket(webSocket_, iPortWebSocket_, PORTS_ESSAYES_EN_PLUS,
                                        [](const std::string& message) {
                                          EcrireFichierLog("BorneAcces.Configuration: " + message);
                                        });
}

// Expects the lock to be held by the caller, and refreshes `client_` as well as returning the
// document.
ordered_json TPlanningAcces::InformationClient(std::int64_t idClient) {
  TEnr_InformationAcces info;
  dbBorne_->Executer(ModeTransaction::Lecture, [&](soci::session& sql) {
    // The qualified name is needed: this method hides the free function of the same name. `info`
    // is assigned whole, so a second run after a reconnection leaves nothing of the first.
    info = valdrix::InformationClient(sql, idClient, CodeCentreIndice(iIndiceCentre_));
  });
  // An id that names nobody leaves `client_` as it was, which is how the demonstration keeps its
  // placeholder name.
  if (info.client) client_ = *info.client;
  // A member of a local object is not moved implicitly on return, so without std::move the
  // document would be copied.
  return std::move(info.document);
}

std::string TPlanningAcces::LireConfiguration(int type, const ordered_json&) {
  const TEnr_Interface& c = ConfigInterface();
  ordered_json m = ordered_json::object();
  m["confirmerReservation"] = c.Planning_ConfirmationNouvelle;
  m["confirmerReservationActive"] = c.Planning_ConfirmationActive;
  m["changerDate"] = c.Planning_Changement;
  m["annulerReservation"] = c.Planning_Annulation;
  m["forcerAnnulationReservation"] = c.Planning_ForcerAnnulation;
  m["bloquerPassage"] = c.Planning_BloquerPassage;
  m["forcerListeAttente"] = c.Planning_Attente;
  m["portWebSocket"] = iPortWebSocket_;
  m["disconnectDelayInactive"] = c.Planning_Delai_Inactif;
  m["disconnectDelay"] = c.Planning_Delai_General;
  // Always the centre at index 0, whatever `iIndiceCentre_` is; the browser gets null when there
  // is no logo.
  m["logo"] = LogoCentre(CodeCentreIndice(0));
  return Reponse(ACCES_OK, type, m);
}

std::string TPlanningAcces::LireInformationClient(int type, const ordered_json&) {
  // -1 means that no member is on display yet; booking and cancelling make the same test.
  if (client_.ID == -1) return Reponse(ACCES_PARAMETRE, type);
  try {
    return Reponse(ACCES_OK, type, InformationClient(client_.ID));
  } catch (const std::exception& e) {
    EcrireFichierLog("TPlanningAcces.LireInformationClient: " + MessageErreurSql(e));
    return Reponse(ACCES_ERREUR_BASE, type);
  }
}

std::string TPlanningAcces::CreerReservation(int type, const ordered_json& p) {
  const long long idPlanning = LireIdentifiant(p, "id", "TPlanningAcces.CreerReservation (JSON): ");
  if (client_.ID == -1 || idPlanning == -1) return Reponse(ACCES_PARAMETRE, type);
  try {
    const long long idClient = client_.ID;
    const std::string nom = client_.Nom + " " + client_.Prenom;
    // An empty phone number or e-mail address is stored as NULL, not as an empty string.
    soci::indicator indPortable = client_.Portable.empty() ? soci::i_null : soci::i_ok;
    soci::indicator indEmail = client_.Email.empty() ? soci::i_null : soci::i_ok;
    const auto code = CodeCentreIndice(iIndiceCentre_);
    int centre = code.value_or(0);
    soci::indicator indCentre = code ? soci::i_ok : soci::i_null;
    // The database's own rules decide about places, duplicates and deleted slots.
    dbBorne_->Executer(ModeTransaction::Ecriture, [&](soci::session& sql) {
      // Each booking takes one place, and its key is drawn from the generator inside the insert.
      sql << "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, "
             "PDEC_NOMBRE, PDEC_PORTABLE, PDEC_EMAIL, PDEC_CREATION_IDCTR) VALUES (NEXT VALUE FOR "
             "IDGENERIQUE, :plan, :client, :nom, 1, :portable, :email, :centre)",
          soci::use(idPlanning, "plan"), soci::use(idClient, "client"), soci::use(nom, "nom"),
          soci::use(client_.Portable, indPortable, "portable"), soci::use(client_.Email, indEmail, "email"),
          soci::use(centre, indCentre, "centre");
    });
  } catch (const std::exception& e) {
    EcrireFichierLog("TPlanningAcces.CreerReservation: " + MessageErreurSql(e));
    // A booking the database refuses arrives as an exception, so the browser gets the same code as
    // for a lost connection; only the log tells them apart.
    return Reponse(ACCES_ERREUR_BASE, type);
  }
  return Reponse(ACCES_OK, type);
}

std::string TPlanningAcces::AnnulerReservation(int type, const ordered_json& p) {
  const long long idReservation = LireIdentifiant(p, "id", "TPlanningAcces.AnnulerReservation (JSON): ");
  if (client_.ID == -1 || idReservation == -1) return Reponse(ACCES_PARAMETRE, type);
  // Declared outside the callback because it is examined once the transaction has been committed.
  long long annulees = 0;
  try {
    const long long idClient = client_.ID;
    const long long idEmploye = idEmploye_;
    const std::string raison = Traductions()[TEXTE_ANNULATION];
    dbBorne_->Executer(ModeTransaction::Ecriture, [&](soci::session& sql) {
      // Only the shown member's own reservations: the screen never offers any other.
      soci::statement st =
          (sql.prepare << "UPDATE PLANNING_DETAIL_CLIENT SET PDEC_ANNULATION_CLIENT = -1, "
                          "PDEC_ANNULATION_RAISON = :raison, PDEC_ANNULATION_DATE = CURRENT_TIMESTAMP, "
                          "PDEC_ANNULATION_IDEMP = :employe WHERE PDEC_ID = :id AND PDEC_IDCLI = :client",
           soci::use(raison, "raison"), soci::use(idEmploye, "employe"), soci::use(idReservation, "id"),
           soci::use(idClient, "client"));
      st.execute(true);
      // Read while the statement still exists; 0 when the id is unknown or belongs to another
      // member.
      annulees = st.get_affected_rows();
    });
  } catch (const std::exception& e) {
    EcrireFichierLog("TPlanningAcces.AnnulerReservation: " + MessageErreurSql(e));
    return Reponse(ACCES_ERREUR_BASE, type);
  }
  // An UPDATE that matches no row is not an SQL error, so this case has to be caught here and is
  // answered as a bad parameter.
  if (annulees == 0) {
    EcrireFichierLog("TPlanningAcces.AnnulerReservation: la réservation " + std::to_string(idReservation) +
                     " n'est pas une réservation du client " + std::to_string(client_.ID));
    return Reponse(ACCES_PARAMETRE, type);
  }
  return Reponse(ACCES_OK, type);
}

std::string TPlanningAcces::OuvrirTourniquet(int type, const ordered_json&) {
  // The turnstile is driven by the club's access system; the browser only says it is alive.
  return Reponse(ACCES_OK, type);
}

std::string TPlanningAcces::ConnexionDemo(int type, const ordered_json&) {
  // Any browser may send this: it shows a real member only when the club chose one for it.
  const std::int64_t idDemo = ConfigInterface().idClientDemoPlanning;
  if (idDemo == -1) {
    EcrireFichierLog("TPlanningAcces.ConnexionDemo: aucun client de démonstration (PlanningClientDemo)");
    return Reponse(ACCES_PARAMETRE, type);
  }
  // Starting from a fresh record drops the previous member's phone number, e-mail address and
  // other fields.
  client_ = TEnr_InformationClient{};
  client_.ID = idDemo;
  client_.Nom = "DEMONSTRATION";
  client_.Prenom = "Client";
  ordered_json document;
  try {
    // Replaces the placeholder name in `client_` with the real row when the id exists.
    document = InformationClient(idDemo);
  } catch (const std::exception& e) {
    EcrireFichierLog("TPlanningAcces.ConnexionDemo: " + MessageErreurSql(e));
    return Reponse(ACCES_ERREUR_BASE, type);
  }
  // The document travels only by the socket, as for a card; the answer to the command itself
  // carries no data.
  if (webSocket_.Actif()) {
    webSocket_.EnvoyerATous(MessagePoussee(idSession_, POUSSEE_DEMONSTRATION_ACCES, MembresAcces(document)));
  } else {
    Log("Socket non actif");
  }
  return Reponse(ACCES_OK, type);
}

void TPlanningAcces::InsertionCarte(const std::string& sCommande) {
  std::int64_t idCarte = -1;
  try {
    // Parsed before the lock is taken, so an unreadable command or one without `idCarte` is
    // dropped without waiting and changes nothing.
    idCarte = ParametresCommande(ordered_json::parse(sCommande)).EntierStrict("idCarte").value_or(-1);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("InsertionCarte (JSON): ") + e.what());
    return;
  }
  if (idCarte == -1) return;

  std::lock_guard verrou(CriticalSection_);
  std::optional<TEnr_InformationAcces> info;
  try {
    const long long carte = idCarte;
    dbBorne_->Executer(ModeTransaction::Lecture, [&](soci::session& sql) {
      // Executer may run this callback a second time after a reconnection, and a result of the
      // first run must not survive.
      info.reset();
      long long idClient = -1;
      soci::indicator ind = soci::i_null;
      sql << "SELECT FIRST 1 CCT_IDCLI FROM CLIENTS_CARTE WHERE (CCT_IDCARTE = :carte) AND (CCT_VALIDE = -1)",
          soci::use(carte, "carte"), soci::into(idClient, ind);
      // Tested before the next call, whose own queries would change what got_data() reports.
      if (sql.got_data() && ind != soci::i_null) {
        info = valdrix::InformationClient(sql, idClient, CodeCentreIndice(iIndiceCentre_));
      }
    });
  } catch (const std::exception& e) {
    EcrireFichierLog("InsertionCarte: " + MessageErreurSql(e));
    return;
  }
  // Stays empty when no valid card matches, and the message is still pushed so that the screen can
  // react. A database error has already returned above and pushes nothing.
  std::optional<ordered_json> document;
  if (info) {
    if (info->client) client_ = *info->client;
    document = std::move(info->document);
  }
  // `client_` has been updated by now, so even without a socket the next LIST_ACTIVITIES shows the
  // card's holder.
  if (!webSocket_.Actif()) return;
  webSocket_.EnvoyerATous(MessagePoussee(idSession_, POUSSEE_CARTE_ACCES, MembresAcces(document)));
  Log("Insertion - Reponse envoyée");
}

FabriqueSession FabriqueAcces(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                              LimitesWebSocket limites) {
  // The network context is captured by reference and must outlive the factory; the hub is shared
  // and kept alive by it.
  return [&reseau, hub = std::move(hub), limites](const ContexteSession& ctx) {
    auto acces = std::make_shared<TPlanningAcces>(reseau, limites);
    // The identifier is set before subscribing, so a card event cannot reach a session that has
    // none yet.
    acces->Placer(ctx.idSession, ctx.iPortWebSocket);
    if (hub) acces->GarderAbonnement(hub->Abonner(GenreEvenement::CarteAcces, ctx.idSession, acces));
    // Moved only here, after its last use in the subscription.
    return SessionCreee{std::move(acces), ctx.idSession};
  };
}

}  // namespace valdrix
