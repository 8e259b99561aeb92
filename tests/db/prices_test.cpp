#include "db/prices.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace valdrix {
namespace {

Montant M(std::int64_t dixMilliemes) { return Montant::DepuisDixMilliemes(dixMilliemes); }

TEST(CalculerArrondi, HalvesAwayFromZero) {
  const std::pair<std::int64_t, std::int64_t> cas[] = {
      {123450, 123500}, {-123450, -123500}, {123449, 123400}, {0, 0},
      {49, 0},          {50, 100},          {-49, 0},         {-50, -100}};
  for (const auto& [x, attendu] : cas) EXPECT_EQ(CalculerArrondi(M(x)), M(attendu)) << x;
}

TEST(MontantHorsTaxe, HalfACentAddedThenTruncated) {
  struct Cas {
    std::int64_t ttc, taux, ht;
  };
  const Cas cas[] = {
      {1200000, 200000, 1000000},  // 120.00 at 20 % -> 100.00
      {100000, 55000, 94800},      // 10.00 at 5.5 % -> 9.48
      {-100000, 55000, -94700},    // -10.00 at 5.5 % -> -9.47
      {123450, 0, 123500},         // no rate: rounded to the cent
      {0, 200000, 0},
  };
  for (const Cas& c : cas) EXPECT_EQ(MontantHorsTaxe(M(c.ttc), M(c.taux)), M(c.ht)) << c.ttc;
}

}  // namespace
}  // namespace valdrix

#include "support/operations_fixture.hpp"

namespace valdrix {
namespace {

class Prix : public test::SuiteOperations {};

TEST_F(Prix, RatesPricesAndNames) {
  EXPECT_EQ(TrouverTauxTVA(42), M(200000));
  EXPECT_EQ(TrouverTauxTVA(45), M(55000));
  EXPECT_EQ(TrouverTauxTVA(999), M(0));
  EXPECT_EQ(CalculerHT(M(1200000), 42), M(1000000));
  EXPECT_EQ(CalculerHT(M(100000), 45), M(94800));
  EXPECT_EQ(CalculerHT(M(123450), 999), M(123500));

  // Client 1001 has a 10 % discount level: 39.90 -> 35.91; 0.05 -> 0.045 -> 0.05.
  EXPECT_EQ(PrixAvecRemise(200, 1001, 0, M(399000)), M(359100));
  EXPECT_EQ(PrixAvecRemise(200, 1001, 0, M(500)), M(500));
  EXPECT_EQ(PrixAvecRemise(200, 1000, 0, M(399000)), M(399000));
  // No row from the procedure: no price at all, not the initial one.
  EXPECT_EQ(PrixAvecRemise(200, 424242, 0, M(399000)), M(0));
  EXPECT_TRUE(PrixAvecRemise(200, 424242, 0, M(399000)).has_value());

  EXPECT_EQ(TrouverNomArticle(201), "Carte 10 séances");
  EXPECT_EQ(TrouverNomArticle(999), "");
  EXPECT_EQ(TrouverNomMode(47), "Paiement en ligne");
  EXPECT_EQ(TrouverNomMode(999), "");
}

TEST_F(Prix, AProcedureThatFailsIsNoPriceAndIsLoggedWhileNoRowIsZero) {
  // The database answers, but the discount overflows inside the procedure.
  const auto echec = PrixAvecRemise(200, 1001, 0, M(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(echec, std::nullopt);
  EXPECT_NE(JournalErreurs().find("PrixAvecRemise: "), std::string::npos);

  const auto sansLigne = PrixAvecRemise(200, 424242, 0, M(399000));
  ASSERT_TRUE(sansLigne.has_value());
  EXPECT_EQ(*sansLigne, M(0));
}

TEST_F(Prix, PaymentModeOfATypeOrTheCentreDefault) {
  EXPECT_EQ(TrouverModeType(8, 0), 47);
  EXPECT_EQ(TrouverModeType(3, 0), 40);   // the only cheque mode is out of use
  EXPECT_EQ(TrouverModeType(77, 0), 40);
  EXPECT_EQ(TrouverModeType(77, 5), 0);   // no such centre
}

TEST_F(Prix, FailuresAreLoggedAndNeutral) {
  DefinirDefinitionBrenk(nullptr)->Fermer();
  EXPECT_EQ(TrouverTauxTVA(42), M(0));
  // Not a price of 0: the sale must not read a failure as a free line.
  EXPECT_EQ(PrixAvecRemise(200, 1001, 0, M(399000)), std::nullopt);
  EXPECT_EQ(TrouverNomArticle(201), "");
  EXPECT_EQ(TrouverModeType(8, 0), 40);
  const std::string journal = JournalErreurs();
  for (const char* routine : {"TrouverTauxTVA: ", "PrixAvecRemise: ", "TrouverNomArticle: ",
                              "TrouverModeType: "}) {
    EXPECT_NE(journal.find(routine), std::string::npos) << routine;
  }
}

}  // namespace
}  // namespace valdrix
