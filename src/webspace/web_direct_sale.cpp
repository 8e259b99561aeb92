/*
 * Records a sale typed in by an employee, as sale lines and payment lines under one operation
 * number. AjouterVente parses and checks the whole request before opening its write transaction,
 * so a refused request writes nothing. Each line then goes through LigneEnregistree, which
 * completes it from the database, and the commit comes after the last payment.
 */
#include "webspace/web_direct_sale.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/numbering.hpp"
#include "db/prices.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_basket.hpp"
#include "webspace/web_direct_sale_data.hpp"
#include "webspace/web_payment_data.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {
namespace {

constexpr const char* LOG = "ServeurWeb.AjouterVente";

// The line as recorded: the tariff's price and VAT where the browser sent none.
TEnr_LigneVenteDirecte LigneEnregistree(soci::session& sql, const TEnr_FichierJSON_Vente& l) {
  TEnr_LigneVenteDirecte v;
  v.idArticle = l.idArticle;
  v.iQuantite = l.iQuantite;
  v.cPrixUnitaire = l.cPrixUnitaire;
  v.idTva = l.idTva;
  // An id of -1 means no tariff. What the browser sent, even a price of 0, is kept over the
  // tariff's value.
  if (l.idTarif != -1) {
    if (!l.bPrixLu) v.cPrixUnitaire = TarifArticle_Montant(sql, l.idTarif);
    if (!l.bTvaLue) v.idTva = TarifArticle_IDTVA(sql, l.idTarif);
  }
  v.sLibelle = TrouverNomArticle(sql, v.idArticle);
  // The total comes first and the net amount is derived from it: 3 at 12.50 make 37.50 with tax,
  // and the net is computed on 37.50, not on each unit.
  v.cTTC = v.cPrixUnitaire * v.iQuantite;
  v.cHT = CalculerHT(sql, v.cTTC, v.idTva);
  v.cTauxTva = TrouverTauxTVA(sql, v.idTva);
  return v;
}

}  // namespace

TResultatWeb AjouterVente(TServeurWeb& web, const ParametresWeb& p) {
  if (web.unClient.TypeClient != TYPE_CLIENT_EMPLOYE) return {EMPLOYEE_REQUIRED};
  std::vector<TEnr_FichierJSON_Vente> lignes;
  std::vector<TEnr_FichierJSON_Reglement> reglements;
  try {
    lignes = LireVentesJSON(p, "vente", FormeVentes::Texte);
    reglements = LireReglementsJSON(p, "reglement");
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + " (JSON): " + e.what());
    return {INVALID_ID};
  }
  // Nothing to record is a success and uses up no operation number.
  if (lignes.empty() && reglements.empty()) return {NO_ERROR};
  // A price that did not read would be written as -1.
  for (const TEnr_FichierJSON_Vente& l : lignes) {
    if (l.bPrixLu && l.cPrixUnitaire.EstNegatif()) return {INVALID_ID};
  }
  for (const TEnr_FichierJSON_Reglement& r : reglements) {
    if (r.cMontant.EstNegatif()) return {INVALID_ID};
  }

  const TEnr_Centre* centre = CentreIndice(web.iIndiceCentre);
  try {
    TOperation op(ModeTransaction::Ecriture);
    // The operation number is drawn once and shared by all the rows, which is what ties payments
    // to sale lines. The employee recorded is the one of the web configuration, not the member
    // logged in.
    TEnr_AuteurVente auteur{web.unClient.idClient, web.monCentre.idEMP, centre ? centre->Defaut_Devise : std::string(),
                            web.CodeCentre(), GetIDGenerique(op.sql())};
    for (const TEnr_FichierJSON_Vente& l : lignes) InsererVenteDirecte(op.sql(), auteur, LigneEnregistree(op.sql(), l));
    // Taken once, so payments recorded around midnight still share one date.
    const DateHeure aujourdhui = DateHeure::Maintenant().Jour();
    for (const TEnr_FichierJSON_Reglement& r : reglements) {
      InsererReglementDirect(op.sql(), auteur, {r.idMode, r.cMontant, TrouverNomMode(op.sql(), r.idMode), aujourdhui});
    }
    // Reached only when every insert succeeded; an exception skips it.
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return {SQL};
  }
  return {NO_ERROR};
}

}  // namespace valdrix
