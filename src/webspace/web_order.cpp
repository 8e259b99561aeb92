/*
 * Fills a sale of the sale engine from a basket, copying the buyer first and then adding the lines
 * in order under one payment mode and one date.
 */
#include "webspace/web_order.hpp"

#include "base/config.hpp"
#include "db/centres.hpp"

namespace valdrix {

std::optional<TVenteAcces> PreparerVenteCommande(const TEnr_Commande& commande) {
  TVenteAcces vente = TVenteAcces::CreateWithParam(commande.iCodeCentre, IndiceCentreCode(commande.iCodeCentre),
                                                   ConfigInterface().idStation);
  vente.Acces_Preparer(true);
  vente.maVente.sNom = commande.sNom;
  vente.maVente.sPrenom = commande.sPrenom;
  vente.maVente.idCLI = commande.idClient;
  const DateHeure aujourdhui = DateHeure::Maintenant().Jour();
  for (const TEnr_FichierJSON_Vente& l : commande.lignes) {
    // The first refused line abandons the whole sale, so a caller never receives part of a basket.
    if (!vente.AjouterAcces(l.idArticle, commande.idMode, false, aujourdhui, l.iQuantite, l.idTarif)) {
      return std::nullopt;
    }
  }
  return vente;
}

}  // namespace valdrix
