/*
 * Lists the tariffs a centre may sell at a place, and tells whether a given article and tariff
 * pair is sellable there. Both queries embed the text of ConditionTarifVendable, so a change to
 * that condition reaches the list and the basket check together. The listing runs in two passes:
 * first the rows, then one picture query per row.
 */
#include "webspace/web_catalogue_data.hpp"

#include "db/row_reader.hpp"

#include <soci/blob.h>
#include <soci/soci.h>

namespace valdrix {
namespace {

// What makes a tariff of ARTICLE_TARIF (joined to its ARTICLE) sold at `lieu` by the centre
// :centreInterdit. The place bit is one of two fixed texts, never a value from outside.
std::string ConditionTarifVendable(LieuVente lieu) {
  // ATA_LIEU_VENTE is a set of bits, 4 for the shop and 8 for the contact form: a value of 12
  // passes both filters, a value of 4 only the shop's.
  const char* filtre = lieu == LieuVente::Boutique ? "(BIN_AND(ATA_LIEU_VENTE, 4) = 4)" : "(BIN_AND(ATA_LIEU_VENTE, 8) = 8)";
  // A ban in ARTICLE_INTERDICTION names the article and not the tariff, so it removes all the
  // article's tariffs, but for that centre only. A tariff priced at zero is not offered.
  return std::string(filtre) +
         " AND (ART_VENDABLE = -1) AND (ATA_PRIX > 0) AND NOT EXISTS(SELECT FIRST 1 1 FROM ARTICLE_INTERDICTION "
         "WHERE (AINT_IDART = ART_ID) AND (AINT_IDCTR = :centreInterdit) AND (AINT_VENTE = -1))";
}

// The inner joins leave out an article without a group and a tariff without a matching TVA row.
// PREMIER_PAIEMENT adds up only the direct instalments with no delay; when there are none, SUM
// gives null.
std::string RequeteArticles(LieuVente lieu) {
  return "SELECT ART_ID, ART_NOM, ATA_DESCRIPTION, ART_CATEGORIE, ATA_VALIDITE, ATA_LIBELLE, ATA_PRIX, ATA_ID, "
         "ATA_IDTVA, TVA_TAUX, ART_REFERENCE, "
         "(SELECT EN_STOCK FROM ARTICLE_EN_STOCK(ART_ID, :centreStock)) AS STOCK, "
         "(SELECT SUM(APRL_MONTANT) FROM ARTICLE_PRELEVEMENT WHERE (APRL_IDATA = ATA_ID) "
         "AND (APRL_DIRECT = -1) AND (APRL_DECALAGE_NOMBRE = 0)) AS PREMIER_PAIEMENT, "
         "ART_FOURNISSEUR, ART_CODEBARRE, GAR_LIBELLE, ART_STOCKMINI "
         "FROM ARTICLE INNER JOIN ARTICLE_GROUPE ON (GAR_ID = ART_IDGAR) "
         "INNER JOIN ARTICLE_TARIF ON (ATA_IDART = ART_ID) INNER JOIN TVA ON (TVA_ID = ATA_IDTVA) WHERE " +
         ConditionTarifVendable(lieu) + " ORDER BY ART_INTERNET_ORDRE, ART_NOM";
}

// An empty picture is no picture.
ChampImage LireImageArticle(soci::session& sql, std::int64_t idArticle) {
  ChampImage octets = LireImage(sql, "SELECT ART_IMAGE FROM ARTICLE WHERE ART_ID = :id", idArticle);
  if (octets && octets->empty()) return std::nullopt;
  return octets;
}

}  // namespace

std::vector<TEnr_ArticleCatalogue> LireArticlesCatalogue(soci::session& sql, LieuVente lieu,
                                                         std::int32_t codeCentre) {
  const int centre = codeCentre;
  std::vector<TEnr_ArticleCatalogue> articles;
  {
    // The enclosing block ends this row set before the picture queries start on the same session.
    // The centre is bound twice because the query uses it under two names.
    soci::rowset<soci::row> lignes =
        (sql.prepare << RequeteArticles(lieu), soci::use(centre, "centreStock"), soci::use(centre, "centreInterdit"));
    for (const soci::row& r : lignes) {
      TEnr_ArticleCatalogue a;
      a.idArticle = EntierColonne(r, "ART_ID");
      a.Nom = TexteColonne(r, "ART_NOM");
      a.Description = TexteColonne(r, "ATA_DESCRIPTION");
      a.Categorie = Entier32Colonne(r, "ART_CATEGORIE");
      a.Validite = Entier32Colonne(r, "ATA_VALIDITE");
      a.LibelleTarif = TexteColonne(r, "ATA_LIBELLE");
      a.Prix = MontantColonne(r, "ATA_PRIX");
      a.idTarif = EntierColonne(r, "ATA_ID");
      a.idTva = EntierColonne(r, "ATA_IDTVA");
      a.TauxTva = MontantColonne(r, "TVA_TAUX");
      a.Reference = TexteColonne(r, "ART_REFERENCE");
      a.Stock = Entier32Colonne(r, "STOCK");
      a.PremierPaiement = MontantColonne(r, "PREMIER_PAIEMENT");
      a.Fournisseur = TexteColonne(r, "ART_FOURNISSEUR");
      a.CodeBarre = TexteColonne(r, "ART_CODEBARRE");
      a.Groupe = TexteColonne(r, "GAR_LIBELLE");
      a.StockAlerte = Entier32Colonne(r, "ART_STOCKMINI");
      articles.push_back(std::move(a));
    }
  }
  // An article listed under three tariffs has its picture read three times, once per line.
  for (TEnr_ArticleCatalogue& a : articles) a.Image = LireImageArticle(sql, a.idArticle);
  return articles;
}

bool TarifVendable(soci::session& sql, std::int64_t idArticle, std::int64_t idTarif, LieuVente lieu,
                   std::int32_t codeCentre) {
  const long long article = idArticle;
  const long long tarif = idTarif;
  const int centre = codeCentre;
  int trouve = 0;
  // The tariff must belong to the article: a sellable tariff id paired with another article's id
  // finds no row.
  sql << "SELECT FIRST 1 1 FROM ARTICLE_TARIF INNER JOIN ARTICLE ON (ART_ID = ATA_IDART) "
         "WHERE (ATA_ID = :tarif) AND (ATA_IDART = :article) AND " + ConditionTarifVendable(lieu),
      soci::use(tarif, "tarif"), soci::use(article, "article"), soci::use(centre, "centreInterdit"),
      soci::into(trouve);
  return sql.got_data() && trouve == 1;
}

}  // namespace valdrix
