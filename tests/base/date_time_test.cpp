/*
 * Checks the conversion between calendar fields and a day count starting on 30 December 1899, with
 * the time of day as the fraction.
 */
#include "base/date_time.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(DateHeure, CalendarFieldsBothWays) {
  EXPECT_EQ(DateHeure::Composer({1899, 12, 30, 0, 0, 0, 0})->Jours(), 0.0);
  EXPECT_EQ(DateHeure::Composer({1970, 1, 1, 0, 0, 0, 0})->Jours(), DateHeure::JOURS_1899_A_1970);
  // 18:00 is 18/24 of a day, hence .75.
  EXPECT_EQ(DateHeure::Composer({2025, 3, 10, 18, 0, 0, 0})->Jours(), 45726.75);

  // The added 1.5 seconds must come back as second 1 and millisecond 500.
  const DateDecomposee d = DateHeure(45726.75 + 1.5 / 86400.0).Decomposer();
  EXPECT_EQ(d.annee, 2025);
  EXPECT_EQ(d.mois, 3);
  EXPECT_EQ(d.jour, 10);
  EXPECT_EQ(d.heure, 18);
  EXPECT_EQ(d.minute, 0);
  EXPECT_EQ(d.seconde, 1);
  EXPECT_EQ(d.milliseconde, 500);
  EXPECT_EQ(DateHeure(45726.75).Jour().Jours(), 45726.0);
}

TEST(DateHeure, InvalidFieldsAreRefused) {
  EXPECT_FALSE(DateHeure::Composer({2025, 2, 29, 0, 0, 0, 0}));
  EXPECT_TRUE(DateHeure::Composer({2024, 2, 29, 0, 0, 0, 0}));
  EXPECT_FALSE(DateHeure::Composer({2025, 13, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(DateHeure::Composer({2025, 1, 1, 24, 0, 0, 0}));
  EXPECT_FALSE(DateHeure::Composer({2025, 1, 1, 0, 60, 0, 0}));
}

TEST(DateHeure, BeforeTheOriginTheTimeStillCountsUp) {
  const DateHeure d = *DateHeure::Composer({1899, 12, 29, 6, 0, 0, 0});
  // The whole part counts days and the fraction is added as time: day -1 at 06:00 is -1.25, not
  // -0.75.
  EXPECT_EQ(d.Jours(), -1.25);
  const DateDecomposee x = d.Decomposer();
  EXPECT_EQ(x.jour, 29);
  EXPECT_EQ(x.heure, 6);
}

}  // namespace
}  // namespace valdrix
