/*
 * Handles the gateway's message about a payment: splits its text into fields, checks the
 * signature, then records the outcome in the database. An accepted payment goes through three
 * steps in a fixed order: the card payment, the move of a web-registered person to member, and the
 * sale. The first commits on its own and gates the other two, which work from the waiting payment
 * it returns. Failures are logged and reflected in the returned outcome, and database errors in
 * these steps do not reach the caller.
 */
#include "webspace/paybox_notification.hpp"

#include "base/log.hpp"
#include "base/value_helpers.hpp"
#include "db/numbering.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "http/http_message.hpp"
#include "webspace/paybox_signature.hpp"
#include "webspace/web_order.hpp"
#include "webspace/web_payment_data.hpp"

namespace valdrix {
namespace {

constexpr const char* LOG = "ServeurWeb.Paybox_Validation";
constexpr std::string_view MARQUE_SIGNATURE = "&hmac=";

void Journal(const std::string& message) { EcrireFichierLog(std::string(LOG) + ": " + message); }

// The gateway's answer as the back office keeps it with the card payment.
std::string ReponsePasserelle(const TEnr_NotificationPaybox& n) {
  // Rebuilt from the decoded fields and without the signature, so it is not the received text byte
  // for byte.
  return "reference=" + n.sReference + "&autorisation=" + n.sAutorisation + "&identification=" + n.sIdentification +
         "&transaction=" + n.sTransaction + "&erreur=" + n.sErreur;
}

// The card payment recorded and the basket taken, together: a basket is paid once.
std::optional<TEnr_PaiementEnAttente> EnregistrerReglement(const TEnr_NotificationPaybox& n, std::int64_t reference,
                                                            DateHeure limite) {
  // One write operation covers the lookup, the mark and the card row; the early returns below
  // leave it without calling Valider.
  TOperation op(ModeTransaction::Ecriture);
  std::optional<TEnr_PaiementEnAttente> attente = LirePaiementEnAttente(op.sql(), reference);
  // A basket created before the limit is handled like an unknown one; one created exactly at the
  // limit still passes.
  if (!attente || attente->dtCreation < limite) {
    Journal("Transaction non trouvée (" + n.sReference + ")");
    return std::nullopt;
  }
  if (attente->idReglement) {
    Journal("Transaction " + n.sReference + " déjà traitée");
    return std::nullopt;
  }
  Journal("Transaction trouvée");
  TEnr_ReglementCarte carte;
  carte.idReglement = GetIDGenerique(op.sql());
  // The payment id is drawn first because the mark stores it on the basket. The mark can still
  // fail after the check above, and the card row must not be inserted then, or one basket would
  // get two payments.
  if (!MarquerPaiementEnregistre(op.sql(), reference, carte.idReglement, limite)) {
    Journal("Transaction " + n.sReference + " déjà traitée");
    return std::nullopt;
  }
  carte.idClient = attente->idClient;
  carte.cMontant = attente->cTotal;
  carte.sReponse = ReponsePasserelle(n);
  carte.sAutorisation = n.sAutorisation;
  carte.sTransaction = n.sTransaction;
  // TraiterValidationCommande only comes here with "00000", which is stored as 0.
  carte.iCodeErreur = static_cast<std::int32_t>(LireEntier(n.sErreur).value_or(0));
  carte.iCodeCentre = attente->iCodeCentre;
  InsererReglementCarte(op.sql(), carte);
  op.Valider();
  return attente;
}

// A person registered on the web who pays becomes a member; true when that happened.
bool TransfererSiInternet(const TEnr_PaiementEnAttente& paiement) {
  TOperation op(ModeTransaction::Ecriture);
  if (TrouverFichePersonne(op.sql(), paiement.idClient) != FichePersonne::Internet) return false;
  TransfererClientInternet(op.sql(), paiement.idClient, paiement.iCodeCentre);
  op.Valider();
  return true;
}

bool EnregistrerVente(const TEnr_PaiementEnAttente& paiement) {
  TEnr_Commande commande;
  commande.iCodeCentre = paiement.iCodeCentre;
  commande.idClient = paiement.idClient;
  commande.idMode = paiement.idMode;
  commande.lignes = LireLignesPayees(paiement.sLignes);
  {
    // The block ends this read operation before the sale is prepared. When no name is found, the
    // order goes on with its name fields untouched.
    TOperation op(ModeTransaction::Lecture);
    if (const auto nom = LireNomClient(op.sql(), paiement.idClient)) {
      commande.sNom = nom->sNom;
      commande.sPrenom = nom->sPrenom;
    }
  }
  std::optional<TVenteAcces> vente = PreparerVenteCommande(commande);
  // False when no sale could be prepared, when the basket has no lines, or when validation
  // refuses; validation is not attempted in the first two cases.
  return vente && !commande.lignes.empty() && vente->Valider_Inscription();
}

}  // namespace

TEnr_NotificationPaybox LireNotificationPaybox(std::string_view texte) {
  TEnr_NotificationPaybox n;
  // The signed text is cut from the raw input, before any percent-decoding, because decoding would
  // change the bytes the signature was made over. For "reference=12&erreur=00000&hmac=ab" it is
  // "reference=12&erreur=00000". Without the marker it stays empty, which
  // TraiterValidationCommande refuses.
  if (const auto marque = texte.find(MARQUE_SIGNATURE); marque != std::string_view::npos) {
    n.sTexteSigne = std::string(texte.substr(0, marque));
  }
  std::string_view reste = texte;
  while (!reste.empty()) {
    const auto fin = reste.find('&');
    const std::string_view morceau = reste.substr(0, fin);
    const auto egal = morceau.find('=');
    // A piece without "=" is skipped, and so is a name not listed here.
    if (egal != std::string_view::npos) {
      const std::string_view nom = morceau.substr(0, egal);
      const std::string_view valeur = morceau.substr(egal + 1);
      // A "+" of base64 must stay one; the gateway's other values are form-encoded.
      if (nom == "hmac") n.sSignature = DecoderPourcent(valeur, false);
      else if (nom == "reference") n.sReference = DecoderPourcent(valeur, true);
      else if (nom == "autorisation") n.sAutorisation = DecoderPourcent(valeur, true);
      else if (nom == "identification") n.sIdentification = DecoderPourcent(valeur, true);
      else if (nom == "transaction") n.sTransaction = DecoderPourcent(valeur, true);
      else if (nom == "erreur") n.sErreur = DecoderPourcent(valeur, true);
    }
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  return n;
}

TIssueNotification TraiterValidationCommande(std::string_view texte, const TReglagesServeurWeb& reglages,
                                             DateHeure maintenant) {
  TIssueNotification issue;
  const TEnr_NotificationPaybox n = LireNotificationPaybox(texte);
  EcrireFichierLog("Reference: " + n.sReference);
  EcrireFichierLog("Indentification: " + n.sIdentification);
  EcrireFichierLog("Transaction: " + n.sTransaction);
  EcrireFichierLog("Autorisation: " + n.sAutorisation);
  EcrireFichierLog("Erreur: " + n.sErreur);
  EcrireFichierLog("hmac: " + n.sSignature);

  // Without a key no signature can be checked, so the notification is refused instead of being
  // accepted unchecked.
  if (reglages.sClePubliquePasserelle.empty()) {
    Journal("notification refusée: la clé publique de la passerelle n'est pas installée (PayboxClePublique)");
    return issue;
  }
  if (n.sTexteSigne.empty() ||
      !VerifierSignaturePasserelle(reglages.sClePubliquePasserelle, n.sTexteSigne, n.sSignature)) {
    Journal("notification refusée: signature invalide (" + n.sReference + ")");
    return issue;
  }
  const std::optional<std::int64_t> reference = LireEntier(n.sReference);
  if (!reference) {
    Journal("notification refusée: référence non numérique (" + n.sReference + ")");
    return issue;
  }
  // Refused or cancelled: the basket stays waiting, the buyer may pay it again.
  if (n.sErreur != "00000") return issue;

  const DateHeure limite(maintenant.Jours() - JOURS_PAIEMENT_EN_ATTENTE);
  std::optional<TEnr_PaiementEnAttente> paiement;
  // On an error here nothing further runs: neither the transfer nor the sale may happen without a
  // recorded card payment.
  try {
    paiement = EnregistrerReglement(n, *reference, limite);
  } catch (const std::exception& e) {
    Journal("(" + n.sReference + ") " + MessageErreurSql(e));
    return issue;
  }
  // Empty for an unknown, too old or already paid basket, so a repeated notification stops here
  // and does not create a second sale.
  if (!paiement) return issue;
  issue.idClient = paiement->idClient;
  // The card payment is committed by now. The steps below can only turn this flag back to false;
  // they do not undo the payment.
  issue.bEnregistree = true;

  // Has its own handler so that a failed transfer still lets the sale be tried.
  try {
    issue.bDevenuMembre = TransfererSiInternet(*paiement);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + " (Internet->Client): " + MessageErreurSql(e));
    issue.bEnregistree = false;
  }
  try {
    if (!EnregistrerVente(*paiement)) {
      Journal("la vente de la commande " + n.sReference + " n'a pas été enregistrée (paiement carte enregistré)");
      issue.bEnregistree = false;
    }
  } catch (const std::exception& e) {
    Journal("la vente de la commande " + n.sReference + " n'a pas été enregistrée: " + MessageErreurSql(e));
    issue.bEnregistree = false;
  }
  return issue;
}

}  // namespace valdrix
