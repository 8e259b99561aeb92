/*
 * Reads what a sale needs of the article tables and turns result rows into plain structs. An
 * article sold alone and a component share one column list and one row converter, and differ in a
 * few extra columns. The functions bind local variables by name and copy the rows out before
 * returning, so a result does not depend on an open cursor. The ORDER BY clauses are part of the
 * contract: callers take the first fitting sale period or tariff period, let the last validity row
 * decide, and create payments in plan order.
 */
#include "sale/sale_data.hpp"

#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

// Both article queries select this list and ArticleDepuisLigne reads it back by column name, so
// the two must change together.
constexpr const char* COLONNES_TARIF =
    "ART_ID, ART_NOM, ART_CATEGORIE, ATA_IDDEV, ATA_IDTVA, ATA_PRIX, ART_ASS_POURCENTAGE, "
    "ART_ASS_FIXE, ART_PCA, ATA_ID, ATA_COUT, ATA_GAIN, ATA_COUT_IDCAP, ATA_GAIN_IDCAP, "
    "ART_CONTRAT_NOMBRE, ART_CONTRAT_IDDOC, ART_LIMITE_ACTIVE, ART_LIMITE_AVANT, "
    "ART_LIMITE_APRES, ATA_VALIDITE";

// `bComposant` tells which query produced the row: the CMP_ columns come from the components query
// and GAR_IDASE from the article query, and the flag keeps the converter from asking for a column
// the row lacks. Fields left unread keep their defaults, so an article sold alone has quantity 1
// and is not principal, and a component has idASE 0.
TEnr_ArticleTarif ArticleDepuisLigne(const soci::row& r, bool bComposant) {
  TEnr_ArticleTarif a;
  a.idART = EntierColonne(r, "ART_ID");
  a.sNom = TexteColonne(r, "ART_NOM");
  a.iCategorie = Entier32Colonne(r, "ART_CATEGORIE");
  a.idDEV = TexteColonne(r, "ATA_IDDEV");
  a.idTVA = EntierColonne(r, "ATA_IDTVA");
  a.cPrix = MontantColonne(r, "ATA_PRIX");
  a.cAssPourcentage = MontantColonne(r, "ART_ASS_POURCENTAGE");
  a.cAssFixe = MontantColonne(r, "ART_ASS_FIXE");
  a.iPCA = Entier32Colonne(r, "ART_PCA");
  a.idATA = EntierColonne(r, "ATA_ID");
  a.iCout = Entier32Colonne(r, "ATA_COUT");
  a.iGain = Entier32Colonne(r, "ATA_GAIN");
  a.idCAP_Cout = EntierColonne(r, "ATA_COUT_IDCAP");
  a.idCAP_Gain = EntierColonne(r, "ATA_GAIN_IDCAP");
  a.iContratNombre = Entier32Colonne(r, "ART_CONTRAT_NOMBRE");
  a.idContratDoc = EntierColonne(r, "ART_CONTRAT_IDDOC");
  a.bLimiteActive = BooleenColonne(r, "ART_LIMITE_ACTIVE");
  a.iLimiteAvant = Entier32Colonne(r, "ART_LIMITE_AVANT");
  a.iLimiteApres = Entier32Colonne(r, "ART_LIMITE_APRES");
  a.iValidite = Entier32Colonne(r, "ATA_VALIDITE");
  if (bComposant) {
    a.iQuantite = Entier32Colonne(r, "CMP_QUANTITE");
    a.bPrincipal = BooleenColonne(r, "CMP_PRINCIPAL");
  } else {
    a.idASE = EntierColonne(r, "GAR_IDASE");
  }
  return a;
}

}  // namespace

std::optional<TEnr_ArticleTarif> LireArticleTarif(soci::session& sql, std::int64_t idArticle,
                                                  bool bInternet,
                                                  std::optional<std::int64_t> idTarif) {
  // The inner joins drop an article that has no tariff or no group, which the caller then sees as
  // nullopt.
  std::string requete = std::string("SELECT ") + COLONNES_TARIF +
                        ", GAR_IDASE FROM ARTICLE INNER JOIN ARTICLE_TARIF ON (ATA_IDART = ART_ID) "
                        "INNER JOIN ARTICLE_GROUPE ON (GAR_ID = ART_IDGAR) WHERE (ART_ID = :art)";
  // The tariff sold on the Internet, or the till's default one. A tariff the caller names may also
  // be one of the contact form's (bit 8), which sells on the Internet too.
  if (!bInternet) requete += " AND (ATA_DEFAUT = -1)";
  else if (idTarif) requete += " AND (BIN_AND(ATA_LIEU_VENTE, 12) <> 0)";
  else requete += " AND (BIN_AND(ATA_LIEU_VENTE, 4) = 4)";
  // This adds to the place condition above and does not replace it: at the till, naming a tariff
  // that is not the default finds no row.
  if (idTarif) requete += " AND (ATA_ID = :ata)";
  requete += " ORDER BY ATA_ID";
  // SOCI binds by reference, so the values sit in locals that outlive the execution of the
  // statement.
  long long art = idArticle;
  long long ata = idTarif.value_or(0);
  // `ata` is bound only when the text holds :ata, because the names bound have to match the
  // placeholders.
  soci::rowset<soci::row> lignes =
      idTarif ? (sql.prepare << requete, soci::use(art, "art"), soci::use(ata, "ata"))
              : (sql.prepare << requete, soci::use(art, "art"));
  // Returning from the first pass keeps the row with the lowest ATA_ID when several tariffs
  // qualify.
  for (const soci::row& r : lignes) return ArticleDepuisLigne(r, false);
  return std::nullopt;
}

std::vector<TEnr_ArticleTarif> LireComposants(soci::session& sql, std::int64_t idArticle,
                                              std::int32_t codeCentre) {
  long long art = idArticle;
  int centre = codeCentre;
  // A component without a default tariff is dropped by the join, and a barred one by the NOT
  // EXISTS. CMP_ID fixes the order of the lines in the sale, which decides the main access when
  // several components could be it.
  soci::rowset<soci::row> lignes =
      (sql.prepare << std::string("SELECT ") + COLONNES_TARIF +
                          ", CMP_QUANTITE, CMP_PRINCIPAL FROM ARTICLE_COMPOSITION "
                          "INNER JOIN ARTICLE ON (ART_ID = CMP_IDCOMPOSANT) "
                          "INNER JOIN ARTICLE_TARIF ON (ATA_IDART = ART_ID) AND (ATA_DEFAUT = -1) "
                          "WHERE (CMP_IDART = :art) AND (NOT EXISTS(SELECT FIRST 1 AINT_ID FROM "
                          "ARTICLE_INTERDICTION WHERE (AINT_IDART = ART_ID) AND (AINT_IDCTR = :ctr) "
                          "AND (AINT_VENTE = -1))) ORDER BY CMP_ID",
       soci::use(art, "art"), soci::use(centre, "ctr"));
  std::vector<TEnr_ArticleTarif> composants;
  for (const soci::row& r : lignes) composants.push_back(ArticleDepuisLigne(r, true));
  return composants;
}

std::vector<TEnr_PeriodeVente> LirePeriodesVente(soci::session& sql, std::int64_t idArticle,
                                                 DateHeure date) {
  long long art = idArticle;
  // The time of day is cut off, and the query casts the value to DATE, so the hour of the sale
  // does not matter. BETWEEN takes in both the first and the last day of the sale period.
  std::tm jour = TmDepuisDate(date.Jour());
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT APVE_ACCES_DEBUT, APVE_ACCES_FIN FROM ARTICLE_PERIODE_VENTE "
                      "WHERE (APVE_IDART = :art) AND (CAST(:debut AS DATE) BETWEEN "
                      "APVE_VENTE_DEBUT AND APVE_VENTE_FIN) ORDER BY APVE_ID",
       soci::use(art, "art"), soci::use(jour, "debut"));
  std::vector<TEnr_PeriodeVente> periodes;
  for (const soci::row& r : lignes) {
    // The braces fill the struct by position, so the order here must follow the order of its
    // fields.
    periodes.push_back({DateColonne(r, "APVE_ACCES_DEBUT"), DateColonne(r, "APVE_ACCES_FIN")});
  }
  return periodes;
}

std::vector<TEnr_ValiditeArticle> LireValidites(soci::session& sql, std::int64_t idArticle) {
  long long art = idArticle;
  // ACFG_ORDRE comes first and ACFG_ID settles ties. FinDeValidite lets a later row overwrite an
  // earlier one, so another order could give another end date.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT ACFG_VALIDITE_DEBUT, ACFG_VALIDITE_FIN, ACFG_VALIDITE_ILLIMITE, "
                      "ACFG_VALIDITE_UNITE, ACFG_MENSUEL FROM ARTICLE_CONFIGURATION "
                      "WHERE ACFG_IDART = :art ORDER BY ACFG_ORDRE, ACFG_ID",
       soci::use(art, "art"));
  std::vector<TEnr_ValiditeArticle> validites;
  for (const soci::row& r : lignes) {
    TEnr_ValiditeArticle v;
    v.iDebut = Entier32Colonne(r, "ACFG_VALIDITE_DEBUT");
    v.iFin = Entier32Colonne(r, "ACFG_VALIDITE_FIN");
    v.bIllimite = EntierColonne(r, "ACFG_VALIDITE_ILLIMITE") != 0;
    v.iUnite = Entier32Colonne(r, "ACFG_VALIDITE_UNITE");
    v.bMensuel = BooleenColonne(r, "ACFG_MENSUEL");
    validites.push_back(v);
  }
  return validites;
}

std::vector<TEnr_LignePlan> LirePlanPaiement(soci::session& sql, std::int64_t idATA) {
  long long ata = idATA;
  // The join leaves out a plan row whose payment mode does not exist. An empty result has a
  // meaning for AjouterTarif: it may then create a single payment for the due amount of a plain
  // article.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT APRL_DIRECT, APRL_IDMOD, APRL_IDDEVISE, APRL_IDCAP, APRL_MONTANT, "
                      "APRL_DECALAGE_NOMBRE, APRL_NOMBRE, APRL_INFINI, APRL_JOURS, APRL_POINT, "
                      "MOD_RIB, MOD_TYPE FROM ARTICLE_PRELEVEMENT INNER JOIN MODE_PAIEMENT ON "
                      "(MOD_ID = APRL_IDMOD) WHERE (APRL_IDATA = :ata) ORDER BY APRL_ID",
       soci::use(ata, "ata"));
  std::vector<TEnr_LignePlan> plan;
  for (const soci::row& r : lignes) {
    TEnr_LignePlan l;
    l.bDirect = BooleenColonne(r, "APRL_DIRECT");
    l.idMOD = EntierColonne(r, "APRL_IDMOD");
    l.idDEV = TexteColonne(r, "APRL_IDDEVISE");
    l.idCAP = EntierColonne(r, "APRL_IDCAP");
    l.cMontant = MontantColonne(r, "APRL_MONTANT");
    // For a row paid at once, AjouterTarif counts from iDecalage to iNombre with both ends
    // included: 0 and 2 make three payments, in months 0, 1 and 2. For a direct debit they become
    // the start and end of the schedule.
    l.iDecalage = Entier32Colonne(r, "APRL_DECALAGE_NOMBRE");
    l.iNombre = Entier32Colonne(r, "APRL_NOMBRE");
    l.bInfini = BooleenColonne(r, "APRL_INFINI");
    l.sJours = TexteColonne(r, "APRL_JOURS");
    l.iPoint = Entier32Colonne(r, "APRL_POINT");
    l.bModeRIB = BooleenColonne(r, "MOD_RIB");
    l.iModeType = Entier32Colonne(r, "MOD_TYPE");
    plan.push_back(l);
  }
  return plan;
}

std::vector<TEnr_PeriodeTarif> LirePeriodesTarif(soci::session& sql, std::int64_t idATA) {
  long long ata = idATA;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT ATPE_ACCES, ATPE_DEBUT, ATPE_FIN, ATPE_COURANT FROM "
                      "ARTICLE_TARIF_PERIODE WHERE ATPE_IDATA = :ata ORDER BY ATPE_ID",
       soci::use(ata, "ata"));
  std::vector<TEnr_PeriodeTarif> periodes;
  for (const soci::row& r : lignes) {
    // Filled by position as well, in the field order of TEnr_PeriodeTarif. AjouterTarif stops at
    // the first period that holds the day, so where periods overlap the lowest ATPE_ID decides.
    periodes.push_back({BooleenColonne(r, "ATPE_ACCES"), Entier32Colonne(r, "ATPE_DEBUT"),
                        Entier32Colonne(r, "ATPE_FIN"), EntierColonne(r, "ATPE_COURANT") != 0});
  }
  return periodes;
}

}  // namespace valdrix
