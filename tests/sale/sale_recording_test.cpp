/*
 * Records whole sales in a Firebird database and checks the rows, log messages and in-memory state
 * that result. A test prepares a sale with Vente, fills it through AjouterAcces, may alter
 * maVente, then calls Valider_Inscription and only afterwards reads the ids left in idOPE and
 * idACT. Most queries filter on those ids, so that rows of other sales do not count. They run on
 * connections of the test's own and therefore see only what a sale has committed. The last two
 * tests break a sale half way and run ten at once, to check that it is written whole or not at
 * all.
 */
#include "sale/sale_dates.hpp"

#include "sale_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace valdrix {
namespace {

using test::Aujourdhui;
using test::M;

// Besides the demo club: two web courses at 20.00 and 15.00; accesses of 100.00 spread over
// three months, over ten days, and with no end; a course of three lessons paid monthly, each
// payment earning 2 points.
class Enregistrement : public test::SuiteVente {
 public:
  // GoogleTest runs this once, before the first test of the suite. CreerBase has to come first,
  // since the inserts go through Base().
  static void SetUpTestSuite() {
    CreerBase({});
    std::vector<std::string> instructions;
    struct Article {
      int id, categorie, pca;
      const char* nom;
      const char* prix;
      int lieu;
    };
    // A tariff takes its article's id plus 1, so the ids must leave gaps: 960 has tariff 961 and
    // validity 962, and 985 has tariff 986, which its payment plan names. 980 gets no validity row
    // below, and that is what leaves it without an end.
    const Article articles[] = {{940, 1, 0, "Cours web A", "20", 4},
                                {950, 1, 0, "Cours web B", "15", 4},
                                {960, 2, 3, "Trimestre", "100", 5},
                                {970, 2, 2, "Dix jours", "100", 5},
                                {980, 2, 3, "Sans fin", "100", 5},
                                {985, 1, 0, "Cours particulier x3", "90", 5}};
    for (const Article& a : articles) {
      const std::string id = std::to_string(a.id);
      instructions.push_back("INSERT INTO ARTICLE (ART_ID, ART_NOM, ART_IDTVA, ART_CATEGORIE, "
                             "ART_IDGAR, ART_PCA) VALUES (" + id + ", '" + a.nom + "', 42, " +
                             std::to_string(a.categorie) + ", 400, " + std::to_string(a.pca) + ")");
      instructions.push_back("INSERT INTO ARTICLE_TARIF (ATA_ID, ATA_IDART, ATA_IDDEV, ATA_IDTVA, "
                             "ATA_PRIX, ATA_COUT_IDCAP, ATA_GAIN_IDCAP, ATA_DEFAUT, ATA_LIEU_VENTE) "
                             "VALUES (" + std::to_string(a.id + 1) + ", " + id + ", 'EUR', 42, " +
                             a.prix + ", 43, 43, -1, " + std::to_string(a.lieu) + ")");
    }
    instructions.push_back("INSERT INTO ARTICLE_CONFIGURATION (ACFG_ID, ACFG_IDART, ACFG_ORDRE, "
                           "ACFG_VALIDITE_DEBUT, ACFG_VALIDITE_FIN, ACFG_VALIDITE_UNITE) "
                           "VALUES (962, 960, 1, 1, 3, 6)");
    // A validity of 9 days ends nine days after the start, which makes ten days with both ends
    // counted, so 100.00 comes to exactly 10.00 a day.
    instructions.push_back("INSERT INTO ARTICLE_CONFIGURATION (ACFG_ID, ACFG_IDART, ACFG_ORDRE, "
                           "ACFG_VALIDITE_DEBUT, ACFG_VALIDITE_FIN, ACFG_VALIDITE_UNITE) "
                           "VALUES (972, 970, 1, 1, 9, 4)");
    // The plan hangs on tariff 986, not on article 985. At 30 a payment, three are needed to reach
    // the price of 90.
    instructions.push_back("INSERT INTO ARTICLE_PRELEVEMENT (APRL_ID, APRL_IDATA, APRL_DIRECT, "
                           "APRL_IDMOD, APRL_IDDEVISE, APRL_IDCAP, APRL_MONTANT, "
                           "APRL_DECALAGE_NOMBRE, APRL_NOMBRE, APRL_POINT) "
                           "VALUES (987, 986, -1, 40, 'EUR', 43, 30, 0, 2, 2)");
    Base().Executer(instructions);
  }

 protected:
  long long Compte(const std::string& tableEtCondition) {
    return Valeur<long long>("SELECT COUNT(*) FROM " + tableEtCondition);
  }
  // Rows of every table a sale writes.
  std::vector<long long> Lignes() {
    // The counts are compared as a whole before and after a failed sale, so a row left behind in
    // any of these tables shows up. A table that sales start to write has to be added here.
    std::vector<long long> n;
    for (const char* table : {"VENTE", "ARTICLE_STOCK", "CLIENTS_ACTIVITE",
                              "CLIENTS_ACTIVITE_CONFIGURATION", "CLIENTS_ACTIVITE_ASSURANCE",
                              "ECHEANCIER", "PCA", "PCA_MENSUEL", "REGLEMENT", "CLIENTS_POINT",
                              "CLIENTS_POINT_CONSOMME"}) {
      n.push_back(Compte(table));
    }
    return n;
  }
  // ASSERT_TRUE needs a function returning void, and on failure it leaves this function only: the
  // calling test goes on with the articles added so far. The order of the list fixes the entry
  // numbers, the first article going to Vente(1) of a fresh sale.
  static void Ajouter(TVenteAcces& vente, std::initializer_list<std::int64_t> articles) {
    for (const std::int64_t a : articles) ASSERT_TRUE(vente.AjouterAcces(a, -1, false, DateHeure(), 1)) << a;
  }
  // Meaningful once Valider_Inscription has succeeded, since that call numbers the sale; before
  // it, idOPE does not yet name any recorded rows.
  std::string Ope(const TVenteAcces& vente) { return std::to_string(vente.maVente.idOPE); }
};

TEST_F(Enregistrement, ATypicalSaleWritesTheRowsOfTheBackOfficesTill) {
  TVenteAcces vente = Vente(1000, false);
  Ajouter(vente, {202, 200, 204});  // a drink, the subscription (main access), the pack
  ASSERT_TRUE(vente.Valider_Inscription());
  const std::string ope = Ope(vente);
  ASSERT_NE(ope, "0");
  const TEnr_VenteComplete& v = vente.maVente;
  // The subscription was added second, so its activity is read from entry 2. Payments and schedule
  // are expected on this activity, whichever article they pay for.
  const std::string acces = std::to_string(v.Vente(2).idACT);

  struct Cas {
    std::string lignes;
    long long attendu;
  };
  // The pack counts as one sales row and its card and drinks as two more, linked to it by
  // VTE_IDVTE_LIEN, hence 5 rows for three articles. The four payments split into two labelled
  // from a plan and two without a label. The subscription's 39.90 at 20 % tax gives 39.90 / 1.2 =
  // 33.25 before tax.
  const Cas cas[] = {
      {"VENTE WHERE VTE_IDOPE = " + ope, 5},  // drink, subscription, pack, card, drinks
      {"ARTICLE_STOCK WHERE STO_OPERATION = 'Ticket N° " + ope + "'", 5},
      {"CLIENTS_ACTIVITE WHERE ACT_IDOPE = " + ope + " AND ACT_IDCLI = 1000", 2},
      {"CLIENTS_ACTIVITE_CONFIGURATION C INNER JOIN CLIENTS_ACTIVITE ON ACT_ID = ACTC_IDACT "
       "WHERE ACT_IDOPE = " + ope, 2},
      {"ECHEANCIER WHERE ECHE_IDACT = " + acces + " AND ECHE_MONTANT = 39.9 AND ECHE_IDMOD = 420 "
       "AND ECHE_LIBELLE = 'Echéance prélèvement'", 1},
      // The subscription's first month and the card by their plans, the lone drink and the
      // pack's two drinks with no plan.
      {"REGLEMENT WHERE REG_IDOPE = " + ope + " AND REG_IDACT = " + acces, 4},
      {"REGLEMENT WHERE REG_IDOPE = " + ope + " AND REG_TYPE = 2 AND "
       "REG_LIBELLE = 'Echéance: Abonnement mensuel'", 2},
      {"REGLEMENT WHERE REG_IDOPE = " + ope + " AND REG_TYPE = 0 AND REG_LIBELLE IS NULL "
       "AND REG_DATE_PAIEMENT IS NOT NULL", 2},
      {"VENTE C INNER JOIN VENTE P ON P.VTE_ID = C.VTE_IDVTE_LIEN WHERE P.VTE_IDART = 204 "
       "AND P.VTE_IDOPE = " + ope, 2},
      {"VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_IDART = 200 AND VTE_PU = 39.9 AND "
       "VTE_MONTANT_HT = 33.25 AND VTE_TAUX_TVA = 20 AND VTE_CAISSE_IDSTA = 10 AND "
       "VTE_CREATION_IDCTR = 1001 AND VTE_IDACT = " + acces, 1},
      {"CLIENTS_POINT WHERE CPT_IDOPE = " + ope + " AND CPT_POINT = 5 AND CPT_IDCAP = 49", 2},
  };
  for (const Cas& c : cas) EXPECT_EQ(Compte(c.lignes), c.attendu) << c.lignes;

  // The main access is recorded first, its schedule from the 5th of next month on.
  EXPECT_LT(v.Vente(2).idVTE, v.Vente(1).idVTE);
  // The expected date comes from the same DateEcheance that the rules tests check, with iDebut as
  // the number of months to move on. Month and day go into the query without leading zeros, a form
  // Firebird accepts for dates.
  const DateHeure prochaine = vente.DateEcheance("5;", v.Prelevement(1).iDebut, 0, Aujourdhui());
  EXPECT_EQ(Compte("ECHEANCIER WHERE ECHE_IDACT = " + acces + " AND ECHE_PROCHAINE = '" +
                   std::to_string(prochaine.Decomposer().annee) + "-" +
                   std::to_string(prochaine.Decomposer().mois) + "-5'"),
            1);
}

// Two units of one article give two activities with different contract numbers, but a single sales
// row and a single payment.
TEST_F(Enregistrement, ARightAndAContractNumberPerUnit) {
  struct Cas {
    const char* format;
    int taille;
    std::set<std::string> numeros;  // empty: any two distinct
  };
  // The member is MARTIN Léa: ML takes the first letter of each name and Aé the second, so the
  // short format has a known pair of results. For the longer format only the difference between
  // the two numbers is checked.
  const Cas cas[] = {
      {"CV#", 8, {}},
      // The second unit's test sees the first unit's number, not yet committed.
      {"+*", 2, {"ML", "Aé"}},
  };
  for (const Cas& c : cas) {
    ListeCentre()[0].CON_Format = c.format;
    ListeCentre()[0].CON_Taille = c.taille;
    // ML must be free for the second case, so activities of earlier sales are cleared. Their
    // configurations go first because they refer to an activity by ACTC_IDACT. The count of
    // configurations further down relies on this too, as it has no filter on the operation.
    Base().Executer({"DELETE FROM CLIENTS_ACTIVITE_CONFIGURATION", "DELETE FROM CLIENTS_ACTIVITE"});
    TVenteAcces vente = Vente(1000, false);
    ASSERT_TRUE(vente.AjouterAcces(201, -1, false, DateHeure(), 2));
    ASSERT_TRUE(vente.Valider_Inscription()) << c.format;
    const std::string ope = Ope(vente);
    // Both units share entry 1, which can hold just one activity id. The sales row and the payment
    // of 240, twice 120, must carry that same id.
    const std::string dernier = std::to_string(vente.maVente.Vente(1).idACT);
    std::set<std::string> numeros;
    auto sql = Base().Ouvrir();
    soci::rowset<std::string> lignes =
        (sql->prepare << "SELECT ACT_NUMCONTRAT FROM CLIENTS_ACTIVITE WHERE ACT_IDOPE = " + ope);
    for (const std::string& n : lignes) numeros.insert(n);
    // A set drops duplicates, so this fails when the two units share a number as well as when one
    // is missing.
    EXPECT_EQ(numeros.size(), 2u) << c.format;
    if (!c.numeros.empty()) {
      EXPECT_EQ(numeros, c.numeros);
    }
    EXPECT_EQ(Compte("CLIENTS_ACTIVITE_CONFIGURATION WHERE ACTC_PASSAGE_NOMBRE = 10"), 2);
    EXPECT_EQ(Compte("VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_QTE = 2 AND VTE_MONTANT_TTC = 240 "
                     "AND VTE_IDACT = " + dernier), 1);
    EXPECT_EQ(Compte("REGLEMENT WHERE REG_IDOPE = " + ope + " AND REG_IDACT = " + dernier +
                     " AND REG_MONTANT = 240"), 1);
  }
}

TEST_F(Enregistrement, DeferredRevenueByMonthOrByDay) {
  struct Cas {
    const char* quoi;
    std::int64_t article;
    bool journalier;
    std::vector<std::int64_t> mois;  // PCA_MENSUEL amounts in date order
    long long pca;                   // PCA rows of 10.00 a day, nothing left over
  };
  // Amounts are in ten-thousandths. 100.00 over three months is 33.33 each with 0.01 left over,
  // which goes to the first month: 333400 + 333300 + 333300 = 1000000. By day there is one PCA row
  // and no monthly one. 980 asks for days too, but without an end there are no days to divide by,
  // so it falls back to three months.
  const Cas cas[] = {
      {"100.00 over three months", 960, false, {333400, 333300, 333300}, 0},
      {"100.00 over ten days", 970, true, {}, 1},
      {"by day without an end: by month", 980, true, {333400, 333300, 333300}, 0},
  };
  for (const Cas& c : cas) {
    // Set before the sale is prepared and recorded, on position 0, the one Vente uses by default.
    ListeCentre()[0].bPCAJournalier = c.journalier;
    TVenteAcces vente = Vente(1000, false);
    ASSERT_TRUE(vente.AjouterAcces(c.article, -1, false, DateHeure(), 1)) << c.quoi;
    ASSERT_TRUE(vente.Valider_Inscription()) << c.quoi;
    const std::string act = std::to_string(vente.maVente.Vente(1).idACT);
    std::vector<std::int64_t> mois;
    auto sql = Base().Ouvrir();
    // Scaling to a whole number in the query lets the amounts be compared exactly, without going
    // through floating point.
    soci::rowset<long long> lignes =
        (sql->prepare << "SELECT CAST(PCAM_MONTANT * 10000 AS BIGINT) FROM PCA_MENSUEL WHERE "
                         "PCAM_IDACT = " + act + " ORDER BY PCAM_DATE");
    for (const long long m : lignes) mois.push_back(m);
    EXPECT_EQ(mois, c.mois) << c.quoi;
    EXPECT_EQ(Compte("PCA WHERE PCA_IDACT = " + act + " AND PCA_TTC_JOUR = 10 AND "
                     "PCA_TTC_ARRONDI = 0 AND PCA_MONTANT_TTC = 100"),
              c.pca) << c.quoi;
  }
  // The fallback of article 980 does not fail the sale; it leaves this message in the log.
  EXPECT_NE(JournalErreurs().find("sans fin d'accès, revenu étalé par mois sur 3 mois"),
            std::string::npos);
  const DateHeure debut = Aujourdhui();
  const DateDecomposee d = AjouterMois(debut, 2).Decomposer();
  // Two months on is the third and last share. The query names no activity, so it finds one row
  // for 960 and one for 980, both on the monthly spread. Before tax the share is 33.33 / 1.2 =
  // 27.775, rounded to 27.78.
  EXPECT_EQ(Compte("PCA_MENSUEL WHERE PCAM_ANNEE = " + std::to_string(d.annee) +
                   " AND EXTRACT(MONTH FROM PCAM_DATE) = " + std::to_string(d.mois) +
                   " AND PCAM_MONTANT = 33.33 AND PCAM_MONTANT_HT = 27.78"),
            2);
}

TEST_F(Enregistrement, AnInternetSaleIsPaidWhatItsLinesCost) {
  struct Cas {
    const char* quoi;
    bool paiement;  // the caller's card payment of 30.00
    std::int64_t mode;
  };
  // The lines cost 20.00 + 15.00 = 35.00. A payment that falls short is raised to that total and
  // keeps its mode 40, the centre's default. With no payment at all, one of 35.00 is created under
  // mode 47.
  const Cas cas[] = {{"30.00 paid for 35.00", true, 40}, {"nothing paid", false, 47}};
  for (const Cas& c : cas) {
    TVenteAcces vente = Vente(1000, true);
    Ajouter(vente, {940, 950});
    // For an internet sale AjouterAcces adds no payment; the caller supplies it.
    ASSERT_EQ(vente.maVente.iNbAccesReglement, 0) << c.quoi;
    if (c.paiement) {
      // The count has to be raised by hand along with the entry, otherwise the payment would not
      // be among those in use. idMOD is left as Acces_Preparer set it, hence the 40 expected.
      vente.maVente.iNbAccesReglement = 1;
      vente.maVente.Reglement(1).idLien = 1;
      vente.maVente.Reglement(1).cMontant = M(300000);
    }
    ASSERT_TRUE(vente.Valider_Inscription()) << c.quoi;
    EXPECT_EQ(Compte("REGLEMENT WHERE REG_IDOPE = " + Ope(vente) + " AND REG_MONTANT = 35 AND "
                     "REG_INTERNET = -1 AND REG_IDMOD = " + std::to_string(c.mode)),
              1) << c.quoi;
  }
  EXPECT_NE(JournalErreurs().find("premier règlement porté de 30 à 35"), std::string::npos);
}

// Article 203 is the only one added, yet its insurance gets a sales row and a stock movement of
// its own under article 205, both for the same operation, with the sales row tied to the activity
// of 203.
TEST_F(Enregistrement, InsuranceIsSoldWithItsAccess) {
  TVenteAcces vente = Vente(1000, false);
  Ajouter(vente, {203});
  ASSERT_TRUE(vente.Valider_Inscription());
  const std::string ope = Ope(vente);
  const std::string act = std::to_string(vente.maVente.Vente(1).idACT);
  EXPECT_EQ(Compte("CLIENTS_ACTIVITE_ASSURANCE WHERE ASS_IDACT = " + act + " AND ASS_MONTANT = 10"), 1);
  EXPECT_EQ(Compte("VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_IDART = 205 AND VTE_PU = 10 AND "
                   "VTE_MONTANT_TTC = 10 AND VTE_IDACT = " + act),
            1);
  EXPECT_EQ(Compte("ARTICLE_STOCK WHERE STO_IDART = 205 AND STO_OPERATION = 'Ticket N° " + ope + "'"), 1);
  // The yearly subscription spreads its 200.00 over twelve months.
  EXPECT_EQ(Compte("PCA_MENSUEL WHERE PCAM_IDACT = " + act), 12);
}

TEST_F(Enregistrement, PointsEarnedByPaymentsAndSpentOnASaleInPoints) {
  // A credit of 50 points, active since yesterday and not yet expired, so that it can be spent
  // today. Its fixed id lets the last check name the credit that was used.
  Base().Executer({"INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_DATE, CPT_POINT, CPT_IDCAP, "
                   "CPT_ACTIVATION, CPT_EXPIRATION) VALUES (-70, 1000, CURRENT_TIMESTAMP, 50, 49, "
                   "CURRENT_DATE - 1, CURRENT_DATE + 30)"});
  TVenteAcces vente = Vente(1000, false);
  Ajouter(vente, {200, 985});
  ASSERT_TRUE(vente.Valider_Inscription());
  const std::string ope = Ope(vente);
  // The points come from the three payments of the course, but their label and activity are those
  // of the subscription, the main access of the sale.
  EXPECT_EQ(Compte("CLIENTS_POINT WHERE CPT_IDOPE = " + ope + " AND CPT_POINT = 2 AND "
                   "CPT_LIBELLE = 'Echéance : Abonnement mensuel' AND CPT_IDACT = " +
                   std::to_string(vente.maVente.Vente(1).idACT)),
            3);

  TVenteAcces enPoints = Vente(1000, true);
  Ajouter(enPoints, {202});
  // Set once the article is in the sale and before recording, which is when the points are
  // debited.
  enPoints.maVente.bVenteEnPoint = true;
  ASSERT_TRUE(enPoints.Valider_Inscription());
  const std::string ope2 = Ope(enPoints);
  // The debit is a negative row of its own, and a second table ties it to the credit it draws on:
  // 30 of the 50 points of credit -70.
  EXPECT_EQ(Compte("CLIENTS_POINT WHERE CPT_IDOPE = " + ope2 + " AND CPT_POINT = -30"), 1);
  EXPECT_EQ(Compte("CLIENTS_POINT_CONSOMME WHERE CPC_IDCPT_CREDIT = -70 AND CPC_POINT = -30"), 1);
}

TEST_F(Enregistrement, AGiftVoucherGoesToTheMemberWithWhatItIsWorthMore) {
  TVenteAcces vente = Vente(1000, false);
  Ajouter(vente, {200});
  TEnr_Acces_Reglement& r = vente.maVente.Reglement(1);
  // These fields turn the first payment into one by voucher; iCreditClient_ID is the id of the
  // CADEAU row that must then be assigned to the member.
  r.idMOD = 421;
  r.iModeType = 7;
  r.iCreditClient_ID = 480;
  ASSERT_TRUE(vente.Valider_Inscription());
  const std::string ope = Ope(vente);
  EXPECT_EQ(Compte("CADEAU WHERE CADE_ID = 480 AND CADE_AFFECTATION_IDCLI = 1000 AND "
                   "CADE_AFFECTATION_DATE = CURRENT_DATE"),
            1);
  // Holds its own outer quotes and a doubled inner one, ready to be pasted into the SQL below.
  const std::string libelle = "'UTILISATION D''UN CHÈQUE CADEAU'";
  EXPECT_EQ(Compte("REGLEMENT WHERE REG_IDOPE = " + ope + " AND REG_MONTANT = 10 AND REG_IDMOD = 421 "
                   "AND REG_DATE_PAIEMENT IS NOT NULL AND REG_LIBELLE = " + libelle),
            1);
  // The 10.00 by which the voucher exceeds the payment is booked on both sides, as an extra
  // payment and as an extra sales row of the same amount, so that the two still balance.
  EXPECT_EQ(Compte("VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_IDART = 200 AND VTE_PU = 10 AND "
                   "VTE_QTE = 1 AND VTE_LIBELLE = " + libelle),
            1);
}

TEST_F(Enregistrement, AFailureHalfWayLeavesNothingOfTheSale) {
  Base().Executer({"CREATE EXCEPTION E_TEST_VENTE 'refus de test'"});
  struct Cas {
    const char* quoi;
    const char* declencheur;
    bool enPoints;
    const char* routine;
  };
  // The first trigger counts inserts in a variable of the transaction, so the third sales row
  // fails after two have gone in, and each new transaction counts from zero again. The second lets
  // earned points through and refuses only a negative row.
  const Cas cas[] = {
      {"the third sales row", "CREATE TRIGGER T_TEST_VENTE FOR VENTE BEFORE INSERT AS "
       "DECLARE N INTEGER; DECLARE R INTEGER; BEGIN N = COALESCE(CAST(RDB$GET_CONTEXT("
       "'USER_TRANSACTION', 'N') AS INTEGER), 0) + 1; R = RDB$SET_CONTEXT('USER_TRANSACTION', "
       "'N', N); IF (N = 3) THEN EXCEPTION E_TEST_VENTE; END", false, "Enregistrer_Vente"},
      {"a refused points debit", "CREATE TRIGGER T_TEST_VENTE FOR CLIENTS_POINT BEFORE INSERT AS "
       "BEGIN IF (NEW.CPT_POINT < 0) THEN EXCEPTION E_TEST_VENTE; END", true, "Enregistrer_Vente"},
  };
  for (const Cas& c : cas) {
    Base().Executer({c.declencheur});
    TVenteAcces vente = Vente(1000, false);
    Ajouter(vente, {200, 202, 204});
    vente.maVente.bVenteEnPoint = c.enPoints;
    // Copied before recording, for comparison with what the failed attempt leaves in memory.
    const TEnr_VenteComplete avant = vente.maVente;
    const auto lignes = Lignes();
    // GEN_ID with a step of 0 reads the generator without moving it, so the sale about to be
    // recorded should draw this value plus 1. Nothing else may draw from the generator in between.
    // The number is needed for the checks because the failed sale no longer holds it.
    const long long ope = Valeur<long long>("SELECT GEN_ID(IDGENERIQUE, 0) FROM RDB$DATABASE") + 1;
    EXPECT_FALSE(vente.Valider_Inscription()) << c.quoi;
    // Dropped before the second attempt, which must succeed, and before the next case creates a
    // trigger of the same name.
    Base().Executer({"DROP TRIGGER T_TEST_VENTE"});
    EXPECT_EQ(Lignes(), lignes) << c.quoi;
    EXPECT_EQ(Compte("VENTE WHERE VTE_IDOPE = " + std::to_string(ope)), 0) << c.quoi;
    EXPECT_NE(JournalErreurs().find(std::string("TVenteAcces.") + c.routine + " (" +
                                    std::to_string(ope) + "): "),
              std::string::npos)
        << c.quoi;
    // The sale in memory is as it was: it may be recorded again.
    EXPECT_EQ(vente.maVente.idOPE, avant.idOPE) << c.quoi;
    // An id kept here would point to an activity that was rolled back.
    EXPECT_EQ(vente.maVente.Vente(1).idACT, 0) << c.quoi;
    // The same object is recorded again without being prepared anew, which works only if the
    // failed attempt restored all it had changed. The operation number differs this time, as a
    // rollback does not give generator values back.
    EXPECT_TRUE(vente.Valider_Inscription()) << c.quoi;
  }
  // Possible only now that no trigger refers to the exception any more.
  Base().Executer({"DROP EXCEPTION E_TEST_VENTE"});
}

TEST_F(Enregistrement, TenSalesFromTenThreads) {
  constexpr int N = 10;
  // All sales are prepared on this thread, and the vector no longer grows once the threads start,
  // so the element each thread works on stays where it is.
  std::vector<TVenteAcces> ventes;
  for (int i = 0; i < N; ++i) {
    ventes.push_back(Vente(1000, false));
    Ajouter(ventes.back(), {200, 202, 204});
  }
  // int rather than bool: vector<bool> packs its elements into shared bits, and threads writing
  // neighbouring ones would race.
  std::vector<int> resultats(N, 0);
  {
    // The inner block matters: jthread joins when destroyed, so every sale has finished before the
    // results are read.
    std::vector<std::jthread> fils;
    for (int i = 0; i < N; ++i)
      fils.emplace_back([&, i] { resultats[static_cast<std::size_t>(i)] = ventes[static_cast<std::size_t>(i)].Valider_Inscription(); });
  }
  std::set<std::int64_t> operations;
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(resultats[static_cast<std::size_t>(i)], 1) << i;
    operations.insert(ventes[static_cast<std::size_t>(i)].maVente.idOPE);
    const std::string ope = Ope(ventes[static_cast<std::size_t>(i)]);
    // The same 5 sales rows, 4 payments and 2 activities as when these three articles are sold
    // alone.
    EXPECT_EQ(Compte("VENTE WHERE VTE_IDOPE = " + ope), 5) << i;
    EXPECT_EQ(Compte("REGLEMENT WHERE REG_IDOPE = " + ope), 4) << i;
    EXPECT_EQ(Compte("CLIENTS_ACTIVITE WHERE ACT_IDOPE = " + ope), 2) << i;
  }
  // A number given to two sales would collapse in the set and make it smaller than N.
  EXPECT_EQ(operations.size(), static_cast<std::size_t>(N));
  std::string liste;
  for (const std::int64_t o : operations) liste += (liste.empty() ? "" : ", ") + std::to_string(o);
  // Each sale creates two contracts, for the subscription and the pack's card, so ten sales need
  // 20 different numbers across all threads.
  EXPECT_EQ(Valeur<long long>("SELECT COUNT(DISTINCT ACT_NUMCONTRAT) FROM CLIENTS_ACTIVITE WHERE "
                              "ACT_IDOPE IN (" + liste + ")"),
            2 * N);
}

}  // namespace
}  // namespace valdrix
