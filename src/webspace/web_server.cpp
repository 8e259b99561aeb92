#include "webspace/web_server.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "http/http_front.hpp"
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

// The last centre of the list that is the server's own; the first when none is.
std::int32_t IndiceCentreServeur() {
  const auto& liste = ListeCentre();
  const std::int32_t code = ConfigInterface().iCodeCentre;
  std::int32_t indice = 0;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i].CodeCentre == code) indice = static_cast<std::int32_t>(i);
  }
  return indice;
}

}  // namespace

TEnr_Client ClientVide() { return TEnr_Client{}; }

TServeurWeb::TServeurWeb(std::shared_ptr<const TReglagesServeurWeb> reglages)
    : reglages_(reglages ? std::move(reglages) : std::make_shared<const TReglagesServeurWeb>()) {
  SessionActive.ID = NouveauGUID();
  SessionActive.dtDerniereCommande = DateHeure::Maintenant();
  unClient = ClientVide();
  monCentre.idServeurWEB = -1;
  iIndiceCentre = IndiceCentreServeur();
}

TServeurWeb::~TServeurWeb() = default;

std::int32_t TServeurWeb::CodeCentre() const { return ConfigInterface().iCodeCentre; }

std::string TServeurWeb::NomCentre() const {
  const auto& liste = ListeCentre();
  if (iIndiceCentre < 0 || static_cast<std::size_t>(iIndiceCentre) >= liste.size()) return {};
  return liste[static_cast<std::size_t>(iIndiceCentre)].Nom;
}

std::int32_t TServeurWeb::DoublonCentre() const {
  const auto& liste = ListeCentre();
  if (iIndiceCentre < 0 || static_cast<std::size_t>(iIndiceCentre) >= liste.size()) return 0;
  return liste[static_cast<std::size_t>(iIndiceCentre)].iDoublon;
}

bool TServeurWeb::LireConfigurationServeurWeb() {
  return valdrix::LireConfigurationServeurWeb(monCentre, lstPage);
}

void TServeurWeb::Deconnecter(bool bOublierStocke) {
  unClient = ClientVide();
  if (!bOublierStocke) return;
  if (SessionActive.idBase != -1 && (SessionActive.idClient != -1 || SessionActive.idEmploye != -1)) {
    try {
      ChangerMembreSessionStockee(SessionActive.idBase, -1, -1);
    } catch (const std::exception& e) {
      EcrireFichierLog("ServeurWeb.Deconnexion: " + MessageErreurSql(e));
    }
  }
  SessionActive.idClient = -1;
  SessionActive.idEmploye = -1;
}

int TServeurWeb::ValiderSession(const ordered_json* ParametreJSON, const std::string& sSession) {
  std::string id = sSession;
  if (id.empty() && ParametreJSON) {
    try {
      id = ParametresWeb(*ParametreJSON).TexteOuVide("idSession", false);
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("ServeurWeb.ValiderSession (JSON): ") + e.what());
      id.clear();
    }
  }
  if (id != SessionActive.ID) return SESSION_NOT_FOUND;

  if (SessionActive.idBase != -1) {
    try {
      ActualiserSessionStockee(SessionActive.idBase);
    } catch (const std::exception& e) {
      EcrireFichierLog("GetIndiceSessionServeurWEB (Update): " + MessageErreurSql(e));
    }
  }
  if (unClient.idClient != -1 || SessionActive.idClient <= 0) return NO_ERROR;
  try {
    TOperation op(ModeTransaction::Lecture);
    std::optional<TEnr_Client> client = LireClient(op.sql(), SessionActive.idClient);
    if (client) {
      if (client->TypeClient == TYPE_CLIENT_EMPLOYE) client->lstDroits = LireDroits(op.sql(), client->idEmploye);
      client->bActif = AccesActif(op.sql(), client->idClient);
    } else {
      client = LireClientInternet(op.sql(), SessionActive.idClient);
    }
    if (client) unClient = std::move(*client);
  } catch (const std::exception& e) {
    EcrireFichierLog("ValiderSession: " + MessageErreurSql(e));
  }
  return NO_ERROR;
}

TResultatWeb TServeurWeb::Executer(int numero, const ParametresWeb& p, const ordered_json& json) {
  switch (numero) {
    case 20001: return Identification(*this, p);
    case 20013: {
      if (monCentre.idServeurWEB == -1 && !LireConfigurationServeurWeb()) {
        EcrireFichierLog("Aucun serveur WEB Disponible. IDStation: " +
                         std::to_string(ConfigInterface().idStation));
        return {SQL};
      }
      TResultatWeb r;
      r.charge["configuration"] = ConfigurationPages(lstPage, unClient);
      return r;
    }
    case 20016: return FicheClient(*this, p);
    case 20126: return AjouterParametreClient(*this, p);
    case 20201: return ModifierMDP(*this, p);
    case 20203: return ModifierFicheClient(*this, p);
    case 20401: return DemandeDeCode(*this, p);
    case 20402:
      Deconnecter(true);
      return {NO_ERROR};
    case 21005: return ChangerMDPClient(*this, p);
    case 21007:
    case 21024: return {NO_ERROR};
    case 21009: return {ValiderSession(&json, "")};
    case 21010: {
      if (monCentre.idServeurWEB == -1 && !LireConfigurationServeurWeb()) return {SQL};
      TResultatWeb r;
      if (auto charge = ConfigurationApplication(monCentre, iIndiceCentre)) r.charge = std::move(*charge);
      return r;
    }
    case 21019: return Email_TesterPresence(*this, p);
    default:
      // Known to the browser applications but not served by this server yet.
      return {API_FUNCTION_NOT_FOUND};
  }
}

void TServeurWeb::TraiterRequete(const TRequeteHttp& /*ARequestInfo*/, TReponseHttp& AResponseInfo,
                                 const ordered_json& ParametreJSON) {
  SessionActive.dtDerniereCommande = DateHeure::Maintenant();
  const int recu = TypeCommande(ParametreJSON);
  if (recu == -1) {
    EcrireFichierLog("TraiterRequete (JSON): type illisible");
    EcrireFichierLog("TraiterRequete (JSON): " + EcrireJSON(ParametreJSON));
  }
  const int numero = NumeroDispatch(recu);
  const TCommandeWeb* commande = ChercherCommandeWeb(numero);
  const ParametresWeb parametres(ParametreJSON);

  TResultatWeb resultat;
  int type = TypeRenvoye(recu, numero);
  try {
    if (commande && commande->acces == AccesCommande::Ouverte) {
      resultat = Executer(numero, parametres, ParametreJSON);
    } else if (unClient.idClient == -1) {
      resultat = {NO_SESSION};
      type = numero;
    } else if (!commande) {
      resultat = {API_FUNCTION_NOT_FOUND};
      type = recu;
    } else {
      resultat = Executer(numero, parametres, ParametreJSON);
    }
  } catch (const std::exception& e) {
    // What a command lets through still gets a whole answer.
    EcrireFichierLog("TServeurWeb.TraiterRequete (" + std::to_string(numero) + "): " + MessageErreurSql(e));
    resultat = {SQL};
  }
  AResponseInfo.message.body() =
      ConstruireReponse(SessionActive.ID, unClient.idClient, resultat.idErreur, type, resultat.charge);
}

}  // namespace valdrix
