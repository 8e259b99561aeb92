/*
 * Checks the date and amount rules of a sale as plain functions, with fixed dates and no database.
 * DateEcheance places a payment, FinDeValidite ends an access, and MontantDu with EchelleTarif and
 * Echelonner turn a sale entry into the amount due and scale its plan to it. Each test is a table
 * of inputs and expected results, so a new rule is best added as a row.
 */
#include "sale/sale_amounts.hpp"
#include "sale/sale_dates.hpp"

#include "sale_fixture.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using test::Date;
using test::M;

TEST(DateEcheance, DaysOfTheMonthTriedInTurnFromTheMonthAsked) {
  struct Cas {
    const char* jours;
    int k;
    int delai;
    DateHeure reference;
    DateHeure attendu;
  };
  // The delay sets the earliest date allowed, and k moves the month in which the listed days are
  // tried. From 10 March with a delay of 3 the earliest is 13 March, so day 5 slips to 5 April.
  const Cas cas[] = {
      {"31;", 1, 0, Date(2026, 1, 15), Date(2026, 2, 28)},  // no 31 February: its last day
      {"31;", 1, 0, Date(2028, 1, 15), Date(2028, 2, 29)},
      {"5;", 0, 3, Date(2026, 3, 10), Date(2026, 4, 5)},    // 5 March is too early
      {"5", 0, 3, Date(2026, 3, 10), Date(2026, 4, 5)},     // the final ";" is implied
      {"5;", 0, 0, Date(2026, 3, 5), Date(2026, 3, 5)},     // the day itself is late enough
      {"1;15;", 0, 0, Date(2026, 3, 10), Date(2026, 3, 15)},
      {"0;", 0, 0, Date(2026, 3, 10), Date(2026, 4, 1)},    // 0 counts as 1
      {"", 1, 3, Date(2026, 3, 10), Date(2026, 4, 13)},     // no days: delay, then months
      {"", 0, 0, Date(2026, 1, 31), Date(2026, 1, 31)},
      {"", 1, 0, Date(2026, 1, 31), Date(2026, 2, 28)},
      {"28;", 2, 0, Date(2026, 12, 1), Date(2027, 2, 28)},  // across the year
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(DateEcheance(c.jours, c.k, c.delai, c.reference), c.attendu)
        << "\"" << c.jours << "\" k " << c.k << " d " << c.delai;
  }
}

TEST(FinDeValidite, ByUnitAndTheRowsThatMakeItOpenEnded) {
  const DateHeure debut = Date(2026, 1, 15);
  using V = TEnr_ValiditeArticle;
  struct Cas {
    const char* quoi;
    std::vector<V> lignes;
    DateHeure attendu;
  };
  // Days and weeks are added to the start, while months end one day earlier: 15 January plus one
  // month is 15 February, so 14 February. Months 3 to 4 count as two. An empty date means no end.
  // A monthly row gives an end only when no row with a unit precedes it.
  const Cas cas[] = {
      {"10 days", {V{1, 10, false, UNITE_JOUR, false}}, Date(2026, 1, 25)},
      {"2 weeks", {V{1, 2, false, UNITE_SEMAINE, false}}, Date(2026, 1, 29)},
      {"1 month", {V{1, 1, false, UNITE_MOIS, false}}, Date(2026, 2, 14)},
      {"12 months", {V{1, 12, false, UNITE_MOIS, false}}, Date(2027, 1, 14)},
      {"months 3 to 4", {V{3, 4, false, UNITE_MOIS, false}}, Date(2026, 3, 14)},
      {"unlimited", {V{1, 12, true, UNITE_MOIS, false}}, DateHeure()},
      {"no unit", {V{1, 12, false, 0, false}}, DateHeure()},
      {"no row", {}, DateHeure()},
      {"the last row decides",
       {V{1, 12, false, UNITE_MOIS, false}, V{1, 10, false, UNITE_JOUR, false}},
       Date(2026, 1, 25)},
      {"a monthly row after a unit",
       {V{1, 12, false, UNITE_MOIS, false}, V{1, 1, false, UNITE_MOIS, true}},
       DateHeure()},
      {"a monthly row first", {V{1, 1, false, UNITE_MOIS, true}}, Date(2026, 2, 14)},
  };
  for (const Cas& c : cas) EXPECT_EQ(FinDeValidite(debut, c.lignes), c.attendu) << c.quoi;
  // A month from the 31st ends the day before the shorter month's last day.
  EXPECT_EQ(FinDeValidite(Date(2026, 1, 31), {V{1, 1, false, UNITE_MOIS, false}}),
            Date(2026, 2, 27));
}

TEST(MontantDu, DueAmountAndScaleOfThePlan) {
  struct Cas {
    const char* quoi;
    int q;
    std::int64_t tarif, saisie, remise, pourcentage, assurance, assPourcentage;
    std::int64_t du;
    std::int64_t plan;       // a plan amount
    std::int64_t echelonne;  // that amount scaled, for the quantity
  };
  // Amounts and percentages are both in ten-thousandths, so 100000 is 10 %. With 5 % insurance the
  // entry owes 200 - 20 + 10 = 190 against a full price of 210, and a plan amount of 200 becomes
  // 200 x 190 / 210 = 180.9524. A fixed insurance leaves the plan unchanged, and so does a tariff
  // of zero, where there is nothing to divide by.
  const Cas cas[] = {
      {"price as tariff", 1, 300000, 300000, 0, 0, 0, 0, 300000, 300000, 300000},
      {"quantity 2", 2, 300000, 300000, 0, 0, 0, 0, 600000, 300000, 600000},
      {"charged below the tariff", 1, 300000, 250000, 0, 0, 0, 0, 250000, 300000, 250000},
      {"10 % member discount", 1, 399000, 399000, 39900, 0, 0, 0, 359100, 399000, 359100},
      {"percentage discount", 2, 1000000, 1000000, 0, 100000, 0, 0, 1800000, 500000, 900000},
      {"insurance 5 % with a discount", 1, 2000000, 2000000, 200000, 0, 0, 50000, 1900000,
       2000000, 1809524},
      {"fixed insurance", 1, 1000000, 1000000, 0, 0, 20000, 0, 1020000, 1000000, 1000000},
      {"free tariff", 1, 0, 0, 0, 0, 0, 0, 0, 100000, 100000},
  };
  for (const Cas& c : cas) {
    TEnr_Acces_Vente l;
    l.iQuantite = c.q;
    l.cMontantTarif = M(c.tarif);
    l.cMontantSaisie = M(c.saisie);
    l.cRemiseMontant = M(c.remise);
    l.cRemisePourcentage = M(c.pourcentage);
    l.cAssMontant = M(c.assurance);
    l.cAssPourcentage = M(c.assPourcentage);
    EXPECT_EQ(MontantDu(l), M(c.du)) << c.quoi;
    // The scale covers one unit; the quantity is applied apart. For the percentage discount, a
    // plan amount of 50 becomes 50 x 0.9 x 2 = 90.
    EXPECT_EQ(Echelonner(M(c.plan), EchelleTarif(l), c.q), M(c.echelonne)) << c.quoi;
  }
}

}  // namespace
}  // namespace valdrix
