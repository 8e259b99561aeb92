/*
 * Answers the web shop and the contact form with article lists of the same content under two sets
 * of member names. Each command picks its place of sale, its answer key and its name table;
 * ListerCatalogue then reads the rows in one read transaction, and ArticleJSON pairs each value
 * with the name at the same position. An error is logged and answered as SQL, without a partial
 * list.
 */
#include "webspace/web_catalogue.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_catalogue_data.hpp"
#include "webspace/web_server.hpp"

#include <array>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// ARTICLE_EN_STOCK's answer for an article that keeps no stock.
constexpr std::int32_t STOCK_NON_GERE = 50000;
constexpr std::int32_t CATEGORIE_ACCES = 2;

// The member names of one article, in the order the browsers expect; the contact form was
// written in English.
using NomsArticle = std::array<const char*, 20>;
// Position i names value i of ArticleJSON, so both tables and that value list must change
// together; a swap still compiles but sends values under the wrong names.
constexpr NomsArticle NOMS_BOUTIQUE{"id",     "libelle",  "description", "acces",      "categorie",
                                    "idTarif", "tarif",   "montant",     "premierPaiement", "idTva",
                                    "tauxTva", "reference", "validite",  "stock",      "image",
                                    "gestionStock", "fournisseur", "codeBarre", "groupe", "stockAlerte"};
constexpr NomsArticle NOMS_CONTACT{"id",     "label",    "description", "access",     "category",
                                   "idPrice", "priceLabel", "amount",   "firstPayment", "idVat",
                                   "rateVat", "reference", "validity",  "stock",      "image",
                                   "stockManagement", "supplier", "barCode", "group", "stockAlert"};

ordered_json ArticleJSON(const TEnr_ArticleCatalogue& a, const NomsArticle& n) {
  // A tariff with nothing due at once shows its full price as first payment: price 120 and first
  // payment 0 give 120. A stock of 50000 gives false for the stock management member, another
  // stock gives true.
  const std::array<ordered_json, 20> valeurs{
      a.idArticle,
      ValeurTexteJSON(a.Nom, true),
      ValeurTexteJSON(a.Description),
      a.Categorie == CATEGORIE_ACCES,
      a.Categorie,
      a.idTarif,
      ValeurTexteJSON(a.LibelleTarif),
      MontantJSON(a.Prix),
      MontantJSON(a.PremierPaiement.EstNul() ? a.Prix : a.PremierPaiement),
      a.idTva,
      MontantJSON(a.TauxTva),
      ValeurTexteJSON(a.Reference),
      a.Validite,
      a.Stock,
      ValeurImageJSON(a.Image, "article", ".jpg", false, a.idArticle),
      a.Stock != STOCK_NON_GERE,
      ValeurTexteJSON(a.Fournisseur),
      ValeurTexteJSON(a.CodeBarre),
      ValeurTexteJSON(a.Groupe),
      a.StockAlerte};
  ordered_json objet = ordered_json::object();
  // ordered_json keeps insertion order, so the name table also sets the order of the members in
  // the text sent.
  for (std::size_t i = 0; i < valeurs.size(); ++i) objet[n[i]] = valeurs[i];
  return objet;
}

TResultatWeb ListerCatalogue(const TServeurWeb& web, LieuVente lieu, const char* cle, const NomsArticle& noms,
                             const char* nomLog) {
  try {
    // Opened inside the try, so that an error while starting the transaction is logged and
    // answered too.
    TOperation op(ModeTransaction::Lecture);
    ordered_json articles = ordered_json::array();
    for (const TEnr_ArticleCatalogue& a : LireArticlesCatalogue(op.sql(), lieu, web.CodeCentre())) {
      articles.push_back(ArticleJSON(a, noms));
    }
    TResultatWeb r;
    r.charge[cle] = std::move(articles);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ServeurWeb.") + nomLog + ": " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace

TResultatWeb ListerArticle(TServeurWeb& web, const ParametresWeb& /*p*/) {
  return ListerCatalogue(web, LieuVente::Boutique, "article", NOMS_BOUTIQUE, "ListerArticle");
}

TResultatWeb Contact_ListerArticle(TServeurWeb& web, const ParametresWeb& /*p*/) {
  return ListerCatalogue(web, LieuVente::Contact, "articles", NOMS_CONTACT, "Contact_ListerArticle");
}

}  // namespace valdrix
