/*
 * Pins down the arithmetic of Montant in whole ten-thousandths: exact sums, rounded products and
 * quotients, and conversion from floating point. Expected values are built with M, so a result one
 * ten-thousandth off fails.
 */
#include "base/amount.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace valdrix {
namespace {

// M(12345) is 1.2345.
Montant M(std::int64_t dixMilliemes) { return Montant::DepuisDixMilliemes(dixMilliemes); }

TEST(Montant, SumsAndDifferencesAreExact) {
  // 0.1 + 0.2 is exactly 0.3 here, unlike in floating point.
  EXPECT_EQ(M(1000) + M(2000), M(3000));
  EXPECT_EQ(Montant::DepuisUnites(12) - Montant::DepuisCentimes(1), M(119900));
  EXPECT_EQ(M(12345) * 3, M(37035));
  EXPECT_EQ(-M(5), M(-5));
  EXPECT_LT(M(-1), Montant());
}

TEST(Montant, ProductsAndRatiosRoundHalfAwayFromZero) {
  struct Cas {
    std::int64_t a, b, produit;
  } cas[] = {
      {125000, 5000, 62500},   // 12.5 * 0.5 = 6.25
      {1, 5000, 1},            // 0.0001 * 0.5 = 0.00005 -> 0.0001
      {-1, 5000, -1},          // symmetric below zero
      {1, 4999, 0},            // 0.0001 * 0.4999 -> 0
      {999999999999, 10000, 999999999999},  // no overflow on large amounts
  };
  for (const auto& c : cas) EXPECT_EQ(M(c.a) * M(c.b), M(c.produit)) << c.a << " * " << c.b;

  // 3.33333… rounds down to 3.3333 and 6.66666… up to 6.6667.
  EXPECT_EQ(Montant::DepuisUnites(10) / Montant::DepuisUnites(3), M(33333));
  EXPECT_EQ(Montant::DepuisUnites(20) / Montant::DepuisUnites(3), M(66667));
  // Dividing by zero gives a zero amount, for an amount and a plain integer alike.
  EXPECT_EQ(Montant::DepuisUnites(1) / Montant(), Montant());
  EXPECT_EQ(Montant::DepuisUnites(100) / 3, M(333333));
  EXPECT_EQ(Montant::DepuisUnites(-100) / 3, M(-333333));
  EXPECT_EQ(Montant::DepuisUnites(1) / 0, Montant());
}

TEST(Montant, RoundsToFewerDecimals) {
  EXPECT_EQ(M(12345).Arrondi(2), M(12300));
  // 1.2350 lies halfway between 1.23 and 1.24 and goes away from zero.
  EXPECT_EQ(M(12350).Arrondi(2), M(12400));
  EXPECT_EQ(M(-12350).Arrondi(2), M(-12400));
  EXPECT_EQ(M(15000).Arrondi(0), M(20000));
  EXPECT_EQ(M(12345).Arrondi(4), M(12345));
}

TEST(Montant, FromDoubleRoundsAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(Montant::DepuisDouble(19.99)->DixMilliemes(), 199900);
  // Half a ten-thousandth below zero becomes -1, not 0.
  EXPECT_EQ(Montant::DepuisDouble(-0.00005)->DixMilliemes(), -1);
  EXPECT_FALSE(Montant::DepuisDouble(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(Montant::DepuisDouble(1e300));
  // Both parts keep the sign: -12 × 10000 - 3456 gives -123456 again.
  EXPECT_EQ(M(-123456).PartieEntiere(), -12);
  EXPECT_EQ(M(-123456).PartieDecimale(), -3456);
}

}  // namespace
}  // namespace valdrix
