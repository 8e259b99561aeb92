/*
 * Turns a basket sent by the browser into a signed payment form. The request is parsed first, then
 * the centre's payment settings are loaded, each line is checked and priced from the database, and
 * the sale engine tries the whole basket. Only then does a write transaction draw a reference,
 * build the form and store the waiting basket. The total added up during pricing is the one used
 * for both the form and the stored basket, and the session receives the transaction only after the
 * commit.
 */
#include "webspace/web_payment.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/numbering.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/paybox_form.hpp"
#include "webspace/paybox_notification.hpp"
#include "webspace/web_catalogue_data.hpp"
#include "webspace/web_order.hpp"
#include "webspace/web_payment_data.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {
namespace {

constexpr const char* LOG = "ServeurWeb.Paybox_Vente";
constexpr int TEXTE_BOUTON_PAIEMENT = 1645;
constexpr std::int32_t QUANTITE_MAX = 99;

// Where the gateway notifies this server: its address on the Internet and its HTTP port.
std::string AdresseNotification() {
  const TEnr_Interface& c = ConfigInterface();
  return "http://" + c.sIP_Externe + ":" + std::to_string(c.iPort) + "/APPLICATION/VALDRIX/paybox.html";
}

// A line is paid by a tariff of its own article that this place of sale offers, in a quantity a
// person may buy; the price the browser sent is never the one paid.
bool LigneAcceptable(soci::session& sql, const TEnr_FichierJSON_Vente& l, LieuVente lieu, std::int32_t centre) {
  // The cheap tests come first, so a quantity of 0 or 100 is refused without querying the
  // database.
  return l.idTarif > 0 && l.iQuantite >= 1 && l.iQuantite <= QUANTITE_MAX &&
         TarifVendable(sql, l.idArticle, l.idTarif, lieu, centre);
}

}  // namespace

// INVALID_ID answers a request or basket that is refused, SQL a centre without online payment or a
// failing database, and UNEXPECTED_ERROR a form that could not be built.
TResultatWeb Paybox_Vente(TServeurWeb& web, const ParametresWeb& p) {
  TEnr_Transaction t;
  t.sURLRepondreA = AdresseNotification();
  bool bMobile = false;
  try {
    t.lstVente = LireVentesJSON(p, "ventes", FormeVentes::Tableau);
    t.sURLRetour = p.TexteOuVide("retour");
    t.sClasseBouton = p.TexteOuVide("classeBouton");
    bMobile = p.TexteOuVide("mobile") == "true";
    if (const std::string retourServeur = p.TexteOuVide("retourServeur"); !retourServeur.empty()) {
      t.sURLRepondreA = retourServeur;
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + " (JSON): " + e.what());
    return {INVALID_ID};
  }
  if (t.lstVente.empty() || t.sURLRetour.empty()) return {INVALID_ID};

  // An identifier of -1 means the centre's settings are not loaded yet. Loading must precede the
  // test of bPaiementActif and the later uses of monCentre.
  if (web.monCentre.idServeurWEB == -1) web.LireConfigurationServeurWeb();
  if (!web.monCentre.bPaiementActif) {
    EcrireFichierLog(std::string(LOG) + ": aucun paiement en ligne n'est configuré pour ce centre");
    return {SQL};
  }
  const LieuVente lieu = web.bFicheContact ? LieuVente::Contact : LieuVente::Boutique;
  TEnr_PaiementEnAttente attente;
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_FichierJSON_Vente& l : t.lstVente) {
      if (!LigneAcceptable(op.sql(), l, lieu, web.CodeCentre())) {
        EcrireFichierLog(std::string(LOG) + ": panier refusé (article " + std::to_string(l.idArticle) + ", tarif " +
                         std::to_string(l.idTarif) + ", quantité " + std::to_string(l.iQuantite) + ")");
        return {INVALID_ID};
      }
      // The amount comes from the tariff in the database: a tariff with 25 to pay at once, bought
      // 3 times, adds 75 to the total.
      t.cTotalTransaction += TarifArticle_MontantInitial(op.sql(), l.idTarif) * l.iQuantite;
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return {SQL};
  }
  // A basket the sale engine could not record would be paid for nothing.
  const TEnr_Commande commande{web.CodeCentre(), web.unClient.idClient, web.unClient.Nom, web.unClient.Prenom,
                               web.monCentre.idMode, t.lstVente};
  // Only the success of this trial matters, and the prepared sale is dropped. It uses the same
  // centre, person, mode and lines as the waiting basket stored below.
  if (!PreparerVenteCommande(commande)) {
    EcrireFichierLog(std::string(LOG) + ": panier refusé, la vente ne pourrait pas être enregistrée");
    return {INVALID_ID};
  }

  // One instant serves the form, the purge limit and the creation date, so they cannot drift
  // apart.
  const DateHeure maintenant = DateHeure::Maintenant();
  const TEnr_ComptePaybox compte{
      web.monCentre.bProduction ? web.Reglages().sPagePaiementProduction : web.Reglages().sPagePaiementPreproduction,
      web.monCentre.Paybox_Site, web.monCentre.Paybox_Rang, web.monCentre.Paybox_Devise, web.monCentre.Paybox_HMAC};
  std::string formulaire;
  try {
    TOperation op(ModeTransaction::Ecriture);
    // The reference has to be set before the form's variables are made from t, and the waiting
    // basket is stored under the same number.
    t.Reference = GetIDGenerique(op.sql());
    const VariablesPaybox variables = VariablesFormulaire(t, compte, web.unClient.Email, maintenant, bMobile);
    try {
      // The inner catch separates a signing failure from a database error. Its return leaves
      // before Valider, so no waiting basket is committed for a form the browser never gets.
      formulaire = FormulairePaybox(t, compte, variables, Traductions()[TEXTE_BOUTON_PAIEMENT]);
    } catch (const std::exception& e) {
      // The merchant's key stays out of the log.
      EcrireFichierLog(std::string("CalculerHMAC256: ") + e.what());
      EcrireFichierLog("Data: " + MessageSigne(variables));
      return {UNEXPECTED_ERROR};
    }
    PurgerPaiementsEnAttente(op.sql(), DateHeure(maintenant.Jours() - JOURS_PAIEMENT_EN_ATTENTE));
    attente.Reference = t.Reference;
    attente.idClient = web.unClient.idClient;
    attente.iCodeCentre = web.CodeCentre();
    attente.idMode = web.monCentre.idMode;
    attente.sLignes = TexteLignesPayees(t.lstVente);
    attente.cTotal = t.cTotalTransaction;
    attente.dtCreation = maintenant;
    EnregistrerPaiementEnAttente(op.sql(), attente);
    // The commit comes before the form is handed out, so the basket can already be found when the
    // gateway's notification arrives.
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return {SQL};
  }
  web.uneTransaction = std::move(t);
  TResultatWeb r;
  r.charge["formulaire"] = ValeurTexteJSON(formulaire, true);
  return r;
}

}  // namespace valdrix
