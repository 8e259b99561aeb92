/*
 * Checks what adding an article to a sale produces: sale lines, payments, direct debits, access
 * dates and the main access. Most tests run a table of cases, build a new TVenteAcces for each,
 * call AjouterAcces, then read the record in maVente, whose lines, payments and debits are
 * numbered from 1. All of them share one database, filled once for the suite, so a test that
 * changes its rows has to put them back. Amounts given to M are in ten-thousandths: M(399000) is
 * 39.90.
 */
#include "sale/sale_dates.hpp"

#include "sale_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace valdrix {
namespace {

using test::Aujourdhui;
using test::M;

// Besides the demo club: a course of three lessons paid monthly (30.00 in months 0 to 2), a
// voucher of 25.00 paid at once, a free session of another category, and a room priced so high
// that a member with the largest discount level makes the discount procedure fail.
class Articles : public test::SuiteVente {
 public:
  // GoogleTest calls this once before the first test of the suite, so the articles below exist for
  // all of them and the inserts are not repeated.
  static void SetUpTestSuite() {
    CreerBase({});
    // Each article needs its row in ARTICLE and a tariff. The payment plan is optional: 900 and
    // 910 have one, 920 and 930 do not. A count of 2 from offset 0 means months 0, 1 and 2, hence
    // three payments of 30.00; a count of 0 means a single one.
    Base().Executer({
        "INSERT INTO ARTICLE (ART_ID, ART_NOM, ART_IDTVA, ART_CATEGORIE, ART_IDGAR) "
        "VALUES (900, 'Cours particulier x3', 42, 1, 401)",
        "INSERT INTO ARTICLE_TARIF (ATA_ID, ATA_IDART, ATA_IDDEV, ATA_IDTVA, ATA_PRIX, "
        "ATA_COUT_IDCAP, ATA_GAIN_IDCAP, ATA_DEFAUT, ATA_LIEU_VENTE) "
        "VALUES (901, 900, 'EUR', 42, 90, 43, 43, -1, 5)",
        "INSERT INTO ARTICLE_PRELEVEMENT (APRL_ID, APRL_IDATA, APRL_DIRECT, APRL_IDMOD, "
        "APRL_IDDEVISE, APRL_IDCAP, APRL_MONTANT, APRL_DECALAGE_NOMBRE, APRL_NOMBRE, APRL_POINT) "
        "VALUES (902, 901, -1, 40, 'EUR', 43, 30, 0, 2, 2)",
        "INSERT INTO ARTICLE (ART_ID, ART_NOM, ART_IDTVA, ART_CATEGORIE, ART_IDGAR) "
        "VALUES (910, 'Bon 25', 42, 1, 401)",
        "INSERT INTO ARTICLE_TARIF (ATA_ID, ATA_IDART, ATA_IDDEV, ATA_IDTVA, ATA_PRIX, "
        "ATA_COUT_IDCAP, ATA_GAIN_IDCAP, ATA_DEFAUT, ATA_LIEU_VENTE) "
        "VALUES (911, 910, 'EUR', 42, 25, 43, 43, -1, 5)",
        "INSERT INTO ARTICLE_PRELEVEMENT (APRL_ID, APRL_IDATA, APRL_DIRECT, APRL_IDMOD, "
        "APRL_IDDEVISE, APRL_IDCAP, APRL_MONTANT, APRL_DECALAGE_NOMBRE, APRL_NOMBRE) "
        "VALUES (912, 911, -1, 40, 'EUR', 43, 25, 0, 0)",
        "INSERT INTO ARTICLE (ART_ID, ART_NOM, ART_IDTVA, ART_CATEGORIE, ART_IDGAR) "
        "VALUES (920, 'Séance libre', 42, 3, 402)",
        "INSERT INTO ARTICLE_TARIF (ATA_ID, ATA_IDART, ATA_IDDEV, ATA_IDTVA, ATA_PRIX, "
        "ATA_COUT_IDCAP, ATA_GAIN_IDCAP, ATA_DEFAUT, ATA_LIEU_VENTE) "
        "VALUES (921, 920, 'EUR', 42, 0, 43, 43, -1, 5)",
        "INSERT INTO ARTICLE (ART_ID, ART_NOM, ART_IDTVA, ART_CATEGORIE, ART_IDGAR) "
        "VALUES (930, 'Salle privatisée', 42, 1, 402)",
        "INSERT INTO ARTICLE_TARIF (ATA_ID, ATA_IDART, ATA_IDDEV, ATA_IDTVA, ATA_PRIX, "
        "ATA_COUT_IDCAP, ATA_GAIN_IDCAP, ATA_DEFAUT, ATA_LIEU_VENTE) "
        "VALUES (931, 930, 'EUR', 42, 1000000, 43, 43, -1, 5)",
        "INSERT INTO CLIENTS (CLI_ID, CLI_NOM, CLI_PRENOM, CLI_REMISE) "
        "VALUES (990, 'REMISE', 'Maximale', 99999)",
    });
  }
};

std::vector<int> Types(const TEnr_VenteComplete& v) {
  std::vector<int> types;
  // Lines are numbered from 1, so the loop includes iNbAccesVente itself.
  for (int i = 1; i <= v.iNbAccesVente; ++i) types.push_back(v.Vente(i).iTypeVente);
  return types;
}

// A link is the number of the pack line a component belongs to, or 0 for a line that stands alone.
std::vector<int> Liens(const TEnr_VenteComplete& v) {
  std::vector<int> liens;
  for (int i = 1; i <= v.iNbAccesVente; ++i) liens.push_back(v.Vente(i).idLien);
  return liens;
}

TEST_F(Articles, LineTypesAndTheMainAccess) {
  struct Cas {
    const char* quoi;
    int centre;
    std::vector<std::int64_t> articles;
    std::vector<int> types;
    std::vector<int> liens;
    int principal;
  };
  const Cas cas[] = {
      {"an access first is the main access", 0, {200}, {0}, {0}, 1},
      {"a second access is a further one", 0, {200, 201}, {0, 1}, {0, 0}, 1},
      {"an article first: the later access becomes the main one", 0, {202, 201}, {2, 0}, {0, 0}, 2},
      {"a pack's marked access component is the main access", 0, {204}, {3, 0, 2}, {0, 1, 1}, 2},
      {"after a main access, the pack's access is a further one", 0, {200, 204}, {0, 3, 1, 2},
       {0, 0, 2, 2}, 1},
      {"the towel barred in 1001 is sold in 1002", 1, {204}, {3, 0, 2, 2}, {0, 1, 1, 1}, 2},
      {"another category", 0, {920}, {4}, {0}, 0},
  };
  for (const Cas& c : cas) {
    // A sale of its own for each case, since the type of a line depends on what was added before
    // it. The third argument selects the centre: 0 for all cases but the one sold in 1002.
    TVenteAcces vente = Vente(1000, false, c.centre);
    for (const std::int64_t article : c.articles)
      ASSERT_TRUE(vente.AjouterAcces(article, -1, false, DateHeure(), 1)) << c.quoi;
    EXPECT_EQ(Types(vente.maVente), c.types) << c.quoi;
    EXPECT_EQ(Liens(vente.maVente), c.liens) << c.quoi;
    // The main access is given by its line number, and 0 means that the sale has none.
    EXPECT_EQ(vente.maVente.iAccesPrincipal, c.principal) << c.quoi;
  }
}

TEST_F(Articles, APackSellsItsComponentsAtTheirOwnPricesAndPaysThemByTheirPlans) {
  TVenteAcces vente = Vente(1000, false);
  ASSERT_TRUE(vente.AjouterAcces(204, -1, false, DateHeure(), 1));
  const TEnr_VenteComplete& v = vente.maVente;
  ASSERT_EQ(v.iNbAccesVente, 3);
  EXPECT_EQ(v.Vente(1).sNomArticle, "Pack rentrée");
  // The pack line is only a heading: no tariff and no price, since its components carry both and
  // would otherwise be charged twice.
  EXPECT_EQ(v.Vente(1).idATA, 0);
  EXPECT_EQ(v.Vente(1).cMontantTarif, Montant{});
  EXPECT_EQ(v.Vente(2).idATA, 412);
  EXPECT_EQ(v.Vente(2).cMontantSaisie, M(1200000));
  EXPECT_FALSE(v.Vente(2).dtFin.EstVide());
  EXPECT_EQ(v.Vente(3).idATA, 413);
  EXPECT_EQ(v.Vente(3).iQuantite, 2);
  // Points are counted per drink: 30 on the line, times the quantity of 2, makes the 60 that the
  // payment costs below, on the same account 49.
  EXPECT_EQ(v.Vente(3).iNbPoint, 30);
  EXPECT_EQ(v.Vente(3).idCAP_Point, 49);
  EXPECT_FALSE(v.Vente(3).bArticleSansFinancier);
  // The card by its plan; the drinks, with no plan, in one payment of the mode of type 3 (none
  // in use: the centre's default) that costs their points.
  ASSERT_EQ(v.iNbAccesReglement, 2);
  // A payment's link is the number of the sale line it pays: 2 for the card, 3 for the drinks, and
  // none for the pack line.
  EXPECT_EQ(v.Reglement(1).idLien, 2);
  EXPECT_EQ(v.Reglement(1).cMontant, M(1200000));
  // Set for a payment that comes from a plan; the drinks' payment, made without one, has it unset.
  EXPECT_TRUE(v.Reglement(1).bEcheance);
  EXPECT_EQ(v.Reglement(2).idLien, 3);
  EXPECT_EQ(v.Reglement(2).cMontant, M(70000));
  EXPECT_EQ(v.Reglement(2).idMOD, 40);
  EXPECT_EQ(v.Reglement(2).iModeType, 3);
  EXPECT_EQ(v.Reglement(2).iPoint_Cout, 60);
  EXPECT_EQ(v.Reglement(2).idCAP_Cout, 49);
  EXPECT_FALSE(v.Reglement(2).bEcheance);
}

TEST_F(Articles, TheTariffSoldWhereTheSaleIsMade) {
  struct Cas {
    const char* quoi;
    bool bInternet;
    std::int64_t article;
    // Without a value the sale picks the tariff itself; with one, that tariff must belong to the
    // article and be on sale where the sale is made.
    std::optional<std::int64_t> tarif;
    bool ajoute;
    // Compared only when the article is accepted; refused cases leave both at 0.
    std::int64_t idATA;
    std::int64_t prix;
  };
  const Cas cas[] = {
      {"till: the default tariff", false, 200, std::nullopt, true, 410, 399000},
      {"web: the first web tariff", true, 200, std::nullopt, true, 410, 399000},
      {"web: the tariff paid for", true, 200, 411, true, 411, 349000},
      {"web: the web offer is not sold at the till", false, 200, 411, false, 0, 0},
      {"another article's tariff", true, 200, 412, false, 0, 0},
      {"web: an article not sold on the web", true, 205, std::nullopt, false, 0, 0},
      {"an unknown article", false, 999999, std::nullopt, false, 0, 0},
  };
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, c.bInternet);
    EXPECT_EQ(vente.AjouterAcces(c.article, -1, false, DateHeure(), 1, c.tarif), c.ajoute) << c.quoi;
    if (!c.ajoute) {
      // A refusal must leave no line behind, and the checks below would then have nothing to read.
      EXPECT_EQ(vente.maVente.iNbAccesVente, 0) << c.quoi;
      continue;
    }
    EXPECT_EQ(vente.maVente.Vente(1).idATA, c.idATA) << c.quoi;
    // One unit for a member without a discount: the line, the payment and the direct debit all
    // show the tariff's price.
    EXPECT_EQ(vente.maVente.Vente(1).cMontantTarif, M(c.prix)) << c.quoi;
    EXPECT_EQ(vente.maVente.Reglement(1).cMontant, M(c.prix)) << c.quoi;
    EXPECT_EQ(vente.maVente.Prelevement(1).cMontant, M(c.prix)) << c.quoi;
  }
}

TEST_F(Articles, AccessDatesFromTheSalePeriodElseTheValidityRows) {
  const DateHeure aujourdhui = Aujourdhui();
  struct Cas {
    std::int64_t article;
    DateHeure debut;
    DateHeure fin;
  };
  // An end date is the last day included: twelve months from 15 March run to 14 March of the next
  // year. Article 207 has a period of its own, from 7 to 97 days after today, and takes both dates
  // from it.
  const Cas cas[] = {
      {200, aujourdhui, AjouterJours(AjouterMois(aujourdhui, 12), -1)},
      {201, aujourdhui, AjouterJours(AjouterMois(aujourdhui, 6), -1)},
      {207, AjouterJours(aujourdhui, 7), AjouterJours(aujourdhui, 97)},
  };
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, false);
    ASSERT_TRUE(vente.AjouterAcces(c.article, -1, false, DateHeure(), 1)) << c.article;
    EXPECT_EQ(vente.maVente.Vente(1).dtDebut, c.debut) << c.article;
    EXPECT_EQ(vente.maVente.Vente(1).dtFin, c.fin) << c.article;
    // The two date functions, called directly, must give the dates that AjouterAcces wrote on the
    // line.
    EXPECT_EQ(vente.Acces_DateDeDebut(aujourdhui, c.article), c.debut) << c.article;
    EXPECT_EQ(vente.Acces_DateDeFin(aujourdhui, c.article), c.fin) << c.article;
  }
  // Sold after its period, the summer offer runs its three months from the date.
  const DateHeure apres = AjouterJours(aujourdhui, 70);
  TVenteAcces vente = Vente(1000, false);
  // The functions take the date and the article as arguments, so they also answer for an article
  // that this empty sale does not hold.
  EXPECT_EQ(vente.Acces_DateDeDebut(apres, 207), apres);
  EXPECT_EQ(vente.Acces_DateDeFin(apres, 207), AjouterJours(AjouterMois(apres, 3), -1));
  // Article 202 is not an access, so it has no end date.
  EXPECT_TRUE(vente.Acces_DateDeFin(aujourdhui, 202).EstVide());
}

TEST_F(Articles, TheMembersDiscountScalesThePaymentsButNotTheDirectDebits) {
  struct Cas {
    const char* quoi;
    std::int64_t client;
    std::int64_t article;
    std::int64_t paiement;
    int prelevements;
  };
  // The discount and the insurance both apply to the list price: 10 % off 39.90 leaves 35.91, and
  // 200.00 less 20.00 plus 10.00 of insurance leaves 190.00.
  const Cas cas[] = {
      {"no discount", 1000, 200, 399000, 1},
      {"10 % off 39.90", 1001, 200, 359100, 1},
      // D = 200 - 20 + 5 % insurance of 200 = 190; 200 scaled by 190 / 210 gives 180.9524,
      // and the payment takes the rest of the due amount.
      {"10 % off 200 with insurance", 1001, 203, 1900000, 0},
      {"insurance without a discount: the plan as it is", 1000, 203, 2000000, 0},
  };
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(c.client, false);
    ASSERT_TRUE(vente.AjouterAcces(c.article, -1, false, DateHeure(), 1)) << c.quoi;
    const TEnr_VenteComplete& v = vente.maVente;
    ASSERT_EQ(v.iNbAccesReglement, 1) << c.quoi;
    EXPECT_EQ(v.Reglement(1).cMontant, M(c.paiement)) << c.quoi;
    EXPECT_EQ(v.Reglement(1).dtDate, Aujourdhui()) << c.quoi;
    ASSERT_EQ(v.iNbAccesPrelevement, c.prelevements) << c.quoi;
    // Article 203 has no direct debit, so there is no first one to look at.
    if (c.prelevements == 0) continue;
    const TEnr_Acces_Prelevement& p = v.Prelevement(1);
    // 39.90 for the member with 10 % off as well: the discount lowers the payment made now but not
    // the monthly debits.
    EXPECT_EQ(p.cMontant, M(399000)) << c.quoi;
    EXPECT_EQ(p.idMOD, 420) << c.quoi;
    EXPECT_EQ(p.sModeLibelle, "Prélèvement SEPA") << c.quoi;
    EXPECT_TRUE(p.bModeRIB) << c.quoi;
    EXPECT_EQ(p.iModeType, 5) << c.quoi;
    EXPECT_EQ(p.sJour, "5;") << c.quoi;
    EXPECT_EQ(p.iPoint_Gain, 10) << c.quoi;
  }
}

TEST_F(Articles, MonthlyPaymentsWithAndWithoutTheImmediateOne) {
  const DateHeure aujourdhui = Aujourdhui();
  struct Cas {
    // True leaves out the payment due at once, month 0, and keeps the later ones on their dates.
    bool bExclure;
    // -1 means no mode is imposed and the plan's own, 40, is kept.
    std::int64_t mode;
    std::vector<int> mois;
    std::int64_t modeAttendu;
  };
  const Cas cas[] = {
      {false, -1, {0, 1, 2}, 40},
      {true, -1, {1, 2}, 40},
      {true, 47, {1, 2}, 47},  // the mode the caller gives
  };
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, false);
    ASSERT_TRUE(vente.AjouterAcces(900, -1, false, DateHeure(), 1));
    // AjouterAcces has already created this article's payments. They are cleared and the count
    // reset so that the ones checked below come from the direct call to Acces_AjouterTarif alone.
    vente.Initialiser_Reglement(0);
    vente.maVente.iNbAccesReglement = 0;
    ASSERT_TRUE(vente.Acces_AjouterTarif(1, c.bExclure, c.mode));
    const TEnr_VenteComplete& v = vente.maVente;
    ASSERT_EQ(v.iNbAccesReglement, static_cast<int>(c.mois.size())) << c.bExclure;
    for (std::size_t n = 0; n < c.mois.size(); ++n) {
      const TEnr_Acces_Reglement& r = v.Reglement(static_cast<int>(n) + 1);
      // The dates count from today and not from the previous payment: with the immediate one left
      // out, the first is still due in one month.
      EXPECT_EQ(r.dtDate, AjouterMois(aujourdhui, c.mois[n])) << n;
      EXPECT_EQ(r.cMontant, M(300000)) << n;
      EXPECT_EQ(r.idMOD, c.modeAttendu) << n;
      EXPECT_EQ(r.sModeLibelle, "Carte bancaire") << n;  // the plan's mode names it
      EXPECT_EQ(r.iPoint_Gain, 2) << n;
      EXPECT_EQ(r.idLien, 1) << n;
      EXPECT_TRUE(r.bEcheance) << n;
    }
  }
}

TEST_F(Articles, TheSaleCreditPaysWhatItCan) {
  struct Cas {
    std::int64_t avoir, paiement, reste;
  };
  // The voucher costs 25.00. A credit of 10.00 leaves 15.00 to pay and nothing over; 30.00 covers
  // it all and leaves 5.00; without credit the whole price is due.
  const Cas cas[] = {{100000, 150000, 0}, {300000, 0, 50000}, {0, 250000, 0}};
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, false);
    // Set before the article is added, because that is when the credit is used up.
    vente.maVente.cMontant_Avoir = M(c.avoir);
    ASSERT_TRUE(vente.AjouterAcces(910, -1, false, DateHeure(), 1));
    // The payment is kept even when the credit covers it all, with an amount of 0.
    ASSERT_EQ(vente.maVente.iNbAccesReglement, 1) << c.avoir;
    EXPECT_EQ(vente.maVente.Reglement(1).cMontant, M(c.paiement)) << c.avoir;
    EXPECT_EQ(vente.maVente.cMontant_Avoir, M(c.reste)) << c.avoir;
  }
}

TEST_F(Articles, DirectDebitsOfASaleInThePeriodStartAMonthLater) {
  struct Cas {
    const char* quoi;
    const char* jours;  // ATPE_DEBUT, ATPE_FIN
    int courant;
    int nombre;  // APRL_NOMBRE
    int debut, fin;
  };
  // Days 1 to 31 cover any date the test runs on, and 32 to 32 covers none. In the period, months
  // 1 to 11 become 2 to 12, but a plan of 240 still ends at 240; a current period shifts nothing.
  const Cas cas[] = {
      {"in the period", "1, 31", 0, 11, 2, 12},
      {"in a current period", "1, 31", -1, 11, 1, 11},
      {"as long as the contract", "1, 31", 0, 240, 2, 240},
      {"outside the period", "32, 32", 0, 11, 1, 11},
  };
  for (const Cas& c : cas) {
    // Deletes by tariff rather than by row, which clears both the demo club's own period and the
    // one left by the previous case, so only the case's period applies.
    Base().Executer({"DELETE FROM ARTICLE_TARIF_PERIODE WHERE ATPE_IDATA = 410",
                     std::string("INSERT INTO ARTICLE_TARIF_PERIODE (ATPE_ID, ATPE_IDATA, "
                                 "ATPE_ACCES, ATPE_DEBUT, ATPE_FIN, ATPE_COURANT) VALUES (990, 410, "
                                 "0, ") + c.jours + ", " + std::to_string(c.courant) + ")",
                     "UPDATE ARTICLE_PRELEVEMENT SET APRL_NOMBRE = " + std::to_string(c.nombre) +
                         " WHERE APRL_ID = 431"});
    TVenteAcces vente = Vente(1000, false);
    // The subscription after a drink: its schedule goes with it, the main access.
    ASSERT_TRUE(vente.AjouterAcces(202, -1, false, DateHeure(), 1)) << c.quoi;
    ASSERT_TRUE(vente.AjouterAcces(200, -1, false, DateHeure(), 1)) << c.quoi;
    ASSERT_EQ(vente.maVente.iNbAccesPrelevement, 1) << c.quoi;
    const TEnr_Acces_Prelevement& p = vente.maVente.Prelevement(1);
    EXPECT_EQ(p.iDebut, c.debut) << c.quoi;
    EXPECT_EQ(p.iFin, c.fin) << c.quoi;
    EXPECT_EQ(p.idLien, 2) << c.quoi;
  }
  // The suite shares its database, so the demo period (days 25 to 31) and the plan's 11 months are
  // restored for the tests that run after this one.
  Base().Executer({"DELETE FROM ARTICLE_TARIF_PERIODE WHERE ATPE_ID = 990",
                   "INSERT INTO ARTICLE_TARIF_PERIODE (ATPE_ID, ATPE_IDATA, ATPE_ACCES, ATPE_DEBUT, "
                   "ATPE_FIN, ATPE_COURANT) VALUES (438, 410, 0, 25, 31, 0)",
                   "UPDATE ARTICLE_PRELEVEMENT SET APRL_NOMBRE = 11 WHERE APRL_ID = 431"});
}

TEST_F(Articles, AnArticleTheSaleHasNoRoomForIsRefusedWhole) {
  struct Cas {
    const char* quoi;
    bool bInternet;
    std::int64_t remplissage;  // article added `fois` times first
    int fois;
    std::int64_t article;      // then this one, refused
    int lignes, reglements;    // what the sale still holds
  };
  const Cas cas[] = {
      {"a 51st line", true, 202, 50, 202, 50, 0},
      {"a pack needing three lines with two left", true, 202, 48, 204, 48, 0},
      {"three payments with two left", false, 900, 16, 900, 16, 48},
  };
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, c.bInternet);
    for (int n = 0; n < c.fois; ++n)
      ASSERT_TRUE(vente.AjouterAcces(c.remplissage, -1, false, DateHeure(), 1)) << c.quoi << n;
    EXPECT_FALSE(vente.AjouterAcces(c.article, -1, false, DateHeure(), 1)) << c.quoi;
    // The pack's first two lines would still have fitted, so the count shows that none of it was
    // kept.
    EXPECT_EQ(vente.maVente.iNbAccesVente, c.lignes) << c.quoi;
    EXPECT_EQ(vente.maVente.iNbAccesReglement, c.reglements) << c.quoi;
    // The refused pack contains an access, which must not remain recorded as the main one.
    EXPECT_EQ(vente.maVente.iAccesPrincipal, 0) << c.quoi;
  }
  EXPECT_NE(JournalErreurs().find("TVenteAcces.AjouterAcces: article 204: plus de 50 lignes"),
            std::string::npos);
}

TEST_F(Articles, APriceThatCannotBeReadRefusesTheArticle) {
  // The discount procedure overflows for this member on a price this high: no price at all,
  // where 0 would have given the line away.
  TVenteAcces vente = Vente(990, false);
  // The same member can add the free session, so the refusal that follows comes from the price and
  // not from the member.
  ASSERT_TRUE(vente.AjouterAcces(920, -1, false, DateHeure(), 1));
  EXPECT_FALSE(vente.AjouterAcces(930, -1, false, DateHeure(), 1));
  // Only the free session is left: the refused room has added neither a line nor a payment.
  EXPECT_EQ(Types(vente.maVente), (std::vector<int>{4}));
  EXPECT_EQ(vente.maVente.iNbAccesReglement, 0);
  // The search stops at the article number and the colon, since what follows is the database's own
  // message.
  EXPECT_NE(JournalErreurs().find("TVenteAcces.AjouterAcces: article 930: "), std::string::npos);
}

}  // namespace
}  // namespace valdrix
