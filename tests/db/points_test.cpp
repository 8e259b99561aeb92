/*
 * Checks how loyalty points are credited and spent. Point_Ajouter writes a credit with its
 * activation and expiry; Point_Enlever writes one debit row, then consumption rows that say how
 * much it took from which credit. The tests prepare credits, some partly used, make a debit and
 * read the newest one back with its parts. Points are signed in both tables: a debit and its parts
 * are negative.
 */
#include "db/points.hpp"
#include "db/sql_dates.hpp"

#include "support/operations_fixture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace valdrix {
namespace {

// The points of the demo member 1000 in category 43, by credit.
class Points : public test::SuiteOperations {
 protected:
  void SetUp() override {
    SuiteOperations::SetUp();
    // Consumption rows refer to the points, so they are deleted first.
    Base().Executer({"DELETE FROM CLIENTS_POINT_CONSOMME", "DELETE FROM CLIENTS_POINT"});
  }
  // A credit with activation and expiry `debut` and `fin` days from today.
  void Credit(long long id, int points, int debut, int fin) {
    // Dates are offsets from CURRENT_DATE, so the cases hold whatever the day of the run.
    Base().Executer({"INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_DATE, CPT_POINT, CPT_IDCAP, "
                     "CPT_ACTIVATION, CPT_EXPIRATION) VALUES (" +
                     std::to_string(id) + ", 1000, CURRENT_TIMESTAMP, " + std::to_string(points) +
                     ", 43, CURRENT_DATE + " + std::to_string(debut) + ", CURRENT_DATE + " +
                     std::to_string(fin) + ")"});
  }
  // Records an earlier debit against a credit; points is passed as a negative number. The debit
  // takes the credit's id with its sign reversed, which keeps it out of DernierDebit and allows
  // one such call per credit.
  void Consomme(long long credit, int points) {
    Base().Executer({"INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_POINT, CPT_IDCAP) VALUES (" +
                         std::to_string(-credit) + ", 1000, " + std::to_string(points) + ", 43)",
                     "INSERT INTO CLIENTS_POINT_CONSOMME (CPC_ID, CPC_IDCPT_CREDIT, CPC_IDCPT_DEBIT, "
                     "CPC_POINT) VALUES (" + std::to_string(-credit) + ", " + std::to_string(credit) +
                         ", " + std::to_string(-credit) + ", " + std::to_string(points) + ")"});
  }
  // Consumption rows of the newest debit, by credit.
  std::map<long long, int> DernierDebit(int* pointsDebit = nullptr) {
    // The newest debit is the negative row with the highest positive id. If there is none, debit
    // stays 0, the reported points are 0 and the map is empty.
    auto sql = Base().Ouvrir();
    long long debit = 0;
    int points = 0;
    *sql << "SELECT FIRST 1 CPT_ID, CPT_POINT FROM CLIENTS_POINT WHERE CPT_POINT < 0 AND CPT_ID > 0 "
            "ORDER BY CPT_ID DESC",
        soci::into(debit), soci::into(points);
    if (pointsDebit) *pointsDebit = sql->got_data() ? points : 0;
    std::map<long long, int> parts;
    // The query binds the variable debit itself, which must stay alive while the rows are read.
    soci::rowset<soci::row> lignes = (sql->prepare << "SELECT CPC_IDCPT_CREDIT, CPC_POINT FROM "
                                                      "CLIENTS_POINT_CONSOMME WHERE CPC_IDCPT_DEBIT = :d",
                                      soci::use(debit, "d"));
    for (const auto& r : lignes) parts[r.get<long long>(0)] = r.get<int>(1);
    return parts;
  }
};

TEST_F(Points, ADebitConsumesTheCreditsLapsingFirst) {
  Credit(1, 10, -30, 60);   // lapses first, 4 already consumed
  Consomme(1, -4);
  Credit(2, 20, -30, 200);
  // Credit 1 has 10 - 4 = 6 points left and lapses first, so it gives 6. The other 6 of the 12
  // come from credit 2.
  Point_Enlever(12, 43, 1000, 77, 0);
  int debit = 0;
  const auto parts = DernierDebit(&debit);
  EXPECT_EQ(debit, -12);
  EXPECT_EQ(parts, (std::map<long long, int>{{1, -6}, {2, -6}}));
  EXPECT_EQ(Valeur<std::string>("SELECT CPT_LIBELLE FROM CLIENTS_POINT WHERE CPT_POINT = -12"),
            "Points consommés");
  // Point_Enlever was called with 0 as its last argument, and the row carries the centre code
  // 1001. Point_Ajouter is given the code directly.
  EXPECT_EQ(Valeur<int>("SELECT CPT_CREATION_IDCTR FROM CLIENTS_POINT WHERE CPT_POINT = -12"), 1001);
}

TEST_F(Points, ANegativeCountIsTheSameDebit) {
  Credit(1, 10, -1, 10);
  // The sign of the count is ignored: -5 removes five points and does not add any.
  Point_Enlever(-5, 43, 1000, 77, 0);
  int debit = 0;
  EXPECT_EQ(DernierDebit(&debit), (std::map<long long, int>{{1, -5}}));
  EXPECT_EQ(debit, -5);
}

TEST_F(Points, OnlyActiveUnexpiredCreditsAreConsumedAndTheRestStaysUncovered) {
  Credit(1, 10, 1, 50);    // not active yet
  Credit(2, 10, -20, 0);   // lapses today
  Credit(3, 10, -20, -1);  // lapsed
  Credit(4, 3, -5, 30);
  Credit(5, 10, -5, 40);
  Consomme(5, -10);        // used up
  // Only credit 4 qualifies, with 3 points; one that lapses today is already excluded. The debit
  // is still written in full as -50, so 47 points have no consumption row.
  Point_Enlever(50, 43, 1000, 77, 0);
  int debit = 0;
  EXPECT_EQ(DernierDebit(&debit), (std::map<long long, int>{{4, -3}}));
  EXPECT_EQ(debit, -50);
}

TEST_F(Points, ACreditOfACategoryUsableAtOnceForAYear) {
  const DateHeure date(46000.75);  // 18:00 on a day in 2025
  Point_Ajouter(15, 1002, 43, 1000, 88, 99, date, std::string(60, 'x'));
  auto sql = Base().Ouvrir();
  std::tm creation{}, activation{}, expiration{};
  int points = 0, centre = 0;
  std::string libelle;
  long long ope = 0, act = 0;
  *sql << "SELECT CPT_DATE, CPT_ACTIVATION, CPT_EXPIRATION, CPT_POINT, CPT_CREATION_IDCTR, "
          "CPT_LIBELLE, CPT_IDOPE, CPT_IDACT FROM CLIENTS_POINT WHERE CPT_POINT = 15",
      soci::into(creation), soci::into(activation), soci::into(expiration), soci::into(points),
      soci::into(centre), soci::into(libelle), soci::into(ope), soci::into(act);
  EXPECT_DOUBLE_EQ(DateDepuisTm(creation).Jours(), 46000.75);
  EXPECT_DOUBLE_EQ(DateDepuisTm(activation).Jours(), 46000.75);
  // 46000.75 + 365: the expiry keeps the time of day.
  EXPECT_DOUBLE_EQ(DateDepuisTm(expiration).Jours(), 46365.75);
  EXPECT_EQ(centre, 1002);
  // The label of 60 characters is cut to 50.
  EXPECT_EQ(libelle, std::string(50, 'x'));
  EXPECT_EQ(ope, 88);
  EXPECT_EQ(act, 99);
}

// The activation carries a time of day, so a credit from five minutes ago must already count as
// active. Category 49 shows the opposite: the debit of -5 is recorded, but nothing is consumed.
TEST_F(Points, ACreditEarnedMinutesAgoIsUsableAtOnce) {
  // Category 43 activates at once, category 49 after seven days.
  struct Cas {
    long long categorie;
    int consomme;
  };
  const Cas cas[] = {{43, -5}, {49, 0}};
  for (const Cas& c : cas) {
    Base().Executer({"DELETE FROM CLIENTS_POINT_CONSOMME", "DELETE FROM CLIENTS_POINT"});
    // DateHeure counts in days, so five minutes are 5 / 1440 of a day.
    const DateHeure ilYa5Minutes(DateHeure::Maintenant().Jours() - 5.0 / (24 * 60));
    Point_Ajouter(10, 1001, c.categorie, 1000, 88, 0, ilYa5Minutes, "Vente");
    Point_Enlever(5, c.categorie, 1000, 77, 0);
    int debit = 0;
    const auto parts = DernierDebit(&debit);
    EXPECT_EQ(debit, -5) << c.categorie;
    int total = 0;
    for (const auto& [credit, points] : parts) total += points;
    EXPECT_EQ(total, c.consomme) << c.categorie;
  }
}

// The trigger refuses the consumption row, and the debit row must not remain without it.
// Point_Enlever does not throw: the failure shows only in the error log.
TEST_F(Points, AFailedDebitLeavesNothingBehind) {
  Credit(1, 10, -1, 10);
  // The trigger names the exception, so the exception is created first and dropped last.
  Base().Executer({"CREATE EXCEPTION E_TEST_POINTS 'refused'"});
  Base().Executer({"CREATE TRIGGER T_TEST_POINTS FOR CLIENTS_POINT_CONSOMME BEFORE INSERT AS "
                   "BEGIN EXCEPTION E_TEST_POINTS; END"});
  Point_Enlever(5, 43, 1000, 77, 0);
  Base().Executer({"DROP TRIGGER T_TEST_POINTS", "DROP EXCEPTION E_TEST_POINTS"});
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS_POINT WHERE CPT_POINT < 0"), 0);
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS_POINT_CONSOMME"), 0);
  EXPECT_NE(JournalErreurs().find("TdmInterface.Point_Enlever: "), std::string::npos);
}

}  // namespace
}  // namespace valdrix
