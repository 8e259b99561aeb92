/*
 * Runs one browser session of the web space: it checks the session identifier, keeps the person
 * logged in and answers JSON commands and document downloads. TraiterRequete looks a command up in
 * the table of CommandesWeb, runs its function on this object and builds the answer from the
 * result and the session's state after it. Two records describe the person: SessionActive holds
 * the identifiers that mirror the stored row, unClient the loaded member. ValiderSession fills the
 * second from the first, and Deconnecter empties unClient and, on request, the identifiers and the
 * row's member too.
 */
#include "webspace/web_server.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "http/http_answers.hpp"
#include "webspace/secure_ids.hpp"
#include "webspace/web_account.hpp"
#include "webspace/web_commands.hpp"
#include "webspace/web_configuration.hpp"
#include "webspace/web_login.hpp"
#include "webspace/web_members.hpp"
#include "webspace/web_params.hpp"
#include "webspace/web_session_store.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;

}  // namespace

TEnr_Client ClientVide() { return TEnr_Client{}; }

// Null settings or protections are replaced by fresh defaults, so reglages_ and protections_ can
// be dereferenced without a test. The -1 in monCentre.idServeurWEB means that the page
// configuration is not loaded; the configuration commands test it before they read the database.
TServeurWeb::TServeurWeb(std::shared_ptr<const TReglagesServeurWeb> reglages,
                         std::shared_ptr<TProtectionsConnexion> protections)
    : reglages_(reglages ? std::move(reglages) : std::make_shared<const TReglagesServeurWeb>()),
      protections_(protections ? std::move(protections) : std::make_shared<TProtectionsConnexion>()) {
  SessionActive.ID = NouveauGUID();
  SessionActive.dtDerniereCommande = DateHeure::Maintenant();
  unClient = ClientVide();
  monCentre.idServeurWEB = -1;
  iIndiceCentre = IndiceCentreCode(ConfigInterface().iCodeCentre);
}

TServeurWeb::~TServeurWeb() = default;

bool TServeurWeb::SansMembre() const {
  return unClient.idClient == -1 && SessionActive.idClient <= 0 && SessionActive.idEmploye <= 0;
}

std::int32_t TServeurWeb::CodeCentre() const { return ConfigInterface().iCodeCentre; }

// iIndiceCentre is a position in the centre list, found once from the centre's code by the
// constructor; it is not the code itself, which CodeCentre returns.
std::string TServeurWeb::NomCentre() const {
  const TEnr_Centre* centre = CentreIndice(iIndiceCentre);
  return centre ? centre->Nom : std::string();
}

std::int32_t TServeurWeb::DoublonCentre() const {
  const TEnr_Centre* centre = CentreIndice(iIndiceCentre);
  return centre ? centre->iDoublon : 0;
}

bool TServeurWeb::LireConfigurationServeurWeb() {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the namespace function of the same name.
  return valdrix::LireConfigurationServeurWeb(monCentre, lstPage);
}

// With bOublierStocke false only unClient is emptied: SessionActive keeps its identifiers, so
// SansMembre may still be false and the next ValiderSession loads the member again. With true the
// row is changed first, while idBase and the identifiers still tell whether there is something to
// clear. idBase itself is kept, so the session stays tied to its row.
void TServeurWeb::Deconnecter(bool bOublierStocke) {
  unClient = ClientVide();
  if (!bOublierStocke) return;
  if (SessionActive.idBase != -1 && (SessionActive.idClient != -1 || SessionActive.idEmploye != -1)) {
    try {
      // A database error is only logged, so the log-out in memory below happens in any case.
      ChangerMembreSessionStockee(SessionActive.idBase, -1, -1);
    } catch (const std::exception& e) {
      EcrireFichierLog("ServeurWeb.Deconnexion: " + MessageErreurSql(e));
    }
  }
  SessionActive.idClient = -1;
  SessionActive.idEmploye = -1;
}

// The steps go from cheap to costly: compare the identifier, mark the stored row, then load the
// member if none is loaded. A database error in the last two does not change the result, which
// stays NO_ERROR; callers that need a member must look at unClient.
int TServeurWeb::ValiderSession(const ordered_json* ParametreJSON, const std::string& sSession) {
  std::string id = sSession;
  if (id.empty() && ParametreJSON) {
    try {
      id = ParametresWeb(*ParametreJSON).TexteOuVide("idSession", false);
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("ServeurWeb.ValiderSession (JSON): ") + e.what());
      // An unreadable idSession becomes an empty text, which fails the comparison below like a
      // foreign identifier.
      id.clear();
    }
  }
  if (id != SessionActive.ID) return SESSION_NOT_FOUND;

  // idBase is -1 as long as the session has no stored row, and then there is nothing to mark.
  if (SessionActive.idBase != -1) {
    try {
      ActualiserSessionStockee(SessionActive.idBase);
    } catch (const std::exception& e) {
      EcrireFichierLog("GetIndiceSessionServeurWEB (Update): " + MessageErreurSql(e));
    }
  }
  // Example: a restored row whose member column is NULL gives idClient 0, so nothing is loaded and
  // the session stays without a member.
  if (unClient.idClient != -1 || SessionActive.idClient <= 0) return NO_ERROR;
  try {
    TOperation op(ModeTransaction::Lecture);
    std::optional<TEnr_Client> client = LireClient(op.sql(), SessionActive.idClient);
    if (client) {
      // Rights are read for employees only, and idEmploye comes from the person just read, not
      // from SessionActive.
      if (client->TypeClient == TYPE_CLIENT_EMPLOYE) client->lstDroits = LireDroits(op.sql(), client->idEmploye);
      client->bActif = AccesActif(op.sql(), client->idClient);
    } else {
      // An identifier that LireClient does not find is looked up among the web prospects, without
      // the rights and access reads.
      client = LireClientInternet(op.sql(), SessionActive.idClient);
    }
    // Assigned only once rights and access are read, so that an error midway leaves unClient as
    // nobody rather than half filled, and a later call tries again.
    if (client) unClient = std::move(*client);
  } catch (const std::exception& e) {
    EcrireFichierLog("ValiderSession: " + MessageErreurSql(e));
  }
  return NO_ERROR;
}

TResultatWeb ConfigurationDuServeur(TServeurWeb& web, const ParametresWeb&) {
  // The test on -1 comes first, so that a configuration already loaded is not read again for each
  // command.
  if (web.monCentre.idServeurWEB == -1 && !web.LireConfigurationServeurWeb()) {
    EcrireFichierLog("Aucun serveur WEB Disponible. IDStation: " + std::to_string(ConfigInterface().idStation));
    return {SQL};
  }
  TResultatWeb r;
  r.charge["configuration"] = ConfigurationPages(web.lstPage, web.unClient);
  return r;
}

TResultatWeb DeconnexionWeb(TServeurWeb& web, const ParametresWeb&) {
  web.Deconnecter(true);
  return {NO_ERROR};
}

TResultatWeb ValiderSessionWeb(TServeurWeb& web, const ParametresWeb& p) {
  // The empty text makes ValiderSession take the identifier from the command's own JSON.
  return {web.ValiderSession(&p.Json(), "")};
}

TResultatWeb ConfigurationApplicationWeb(TServeurWeb& web, const ParametresWeb&) {
  if (web.monCentre.idServeurWEB == -1 && !web.LireConfigurationServeurWeb()) return {SQL};
  TResultatWeb r;
  // Passed as a function, so the sales conditions are registered as a document only if
  // ConfigurationApplication calls it. The registration carries the slot and the person, the same
  // two values ImprimerDocument searches with.
  const auto documentCondition = [&web] {
    return web.lstDocument.Ajouter(DOCUMENT_CONDITION_VENTE, web.unClient.idClient,
                                   web.SessionActive.iIndiceServeurWeb, web.unClient.idClient);
  };
  if (auto charge = ConfigurationApplication(web.monCentre, web.iIndiceCentre, documentCondition)) {
    r.charge = std::move(*charge);
  }
  return r;
}

TResultatWeb SansEffet(TServeurWeb&, const ParametresWeb&) { return {NO_ERROR}; }

void TServeurWeb::ClientDevenuMembre(std::int64_t idClient) {
  // Only the web prospect type is changed, so a person already loaded as an employee, say, keeps
  // that type.
  if (unClient.idClient == idClient && unClient.TypeClient == TYPE_CLIENT_INTERNET) unClient.TypeClient = TYPE_CLIENT_MEMBRE;
}

void TServeurWeb::ImprimerDocument(const std::string& sNomDocument, const TRequeteHttp& /*ARequestInfo*/,
                                   TReponseHttp& AResponseInfo) {
  // The name alone is not enough: slot and person must match as well, so a document registered for
  // one person is not found after a log-out or a login as another.
  const TEnr_Document* document =
      lstDocument.Trouver(sNomDocument, SessionActive.iIndiceServeurWeb, unClient.idClient);
  if (!document) {
    PageNonTrouvee(AResponseInfo);
    return;
  }
  EnvoyerDocument(*document, iIndiceCentre, monCentre.sFichierCondition, AResponseInfo);
}

// Three numbers are in play: recu is the type as received, numero the one looked up in the command
// table, type the one sent back. A refusal for want of a member carries numero, a command without
// a table entry recu, and results and SQL failures type.
void TServeurWeb::TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                                 const TCommandeRecue& commande) {
  SessionActive.dtDerniereCommande = DateHeure::Maintenant();
  // Stored before the command runs, because its function reads the caller's address through
  // AdresseClient.
  sAdresseClient_ = ARequestInfo.sAdresseClient;
  const int recu = commande.TypeRecu();
  const int numero = NumeroDispatch(recu);
  struct Issue {
    TResultatWeb resultat;
    int type;
  };
  const int type = TypeRenvoye(recu, numero);
  const IssuesCommande<Issue, TraitementWeb> issues{
      "TServeurWeb.TraiterRequete",
      // Only open commands run without a member logged in; the others, known or not, say so.
      [&](const TCommandeWeb* c) -> std::optional<Issue> {
        if ((c && c->acces == AccesCommande::Ouverte) || unClient.idClient != -1) return std::nullopt;
        return Issue{{NO_SESSION}, numero};
      },
      [&](const TCommandeWeb* c) { return Issue{{API_FUNCTION_NOT_FOUND}, c ? type : recu}; },
      [&] { return Issue{{SQL}, type}; },
      [&] { return Issue{{SQL}, type}; },
      [](const std::exception& e) { return MessageErreurSql(e); },
  };
  const Issue issue = ExecuterCommande(CommandesWeb(), commande, numero, issues,
                                       [&](const TCommandeWeb& c) { return Issue{c.traiter(*this, commande.Parametres()), type}; });
  // Built after the command, so a login or log-out it made already shows in the person's
  // identifier; a command that sets idClientReponse has that one sent instead.
  AResponseInfo.message.body() =
      ConstruireReponse(SessionActive.ID, issue.resultat.idClientReponse.value_or(unClient.idClient),
                        issue.resultat.idErreur, issue.type, issue.resultat.charge);
}

}  // namespace valdrix
