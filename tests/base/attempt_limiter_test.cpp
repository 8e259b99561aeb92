// Attempts counted per key with a clock of the test's own.

#include "base/attempt_limiter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

// Three attempts within ten minutes; refused one minute, then doubling up to four.
constexpr TLimiteurTentatives::Regle REGLE{3, 10min, 1min, 4min};

struct Pas {
  int secondes;      // the clock moves on first
  char action;       // C Compter, R Refuser, O Oublier
  const char* cle;
  bool attendu;      // what Compter or Refuser answers (O: ignored)
  int restant = -1;  // the refusal left afterwards, in seconds (-1: not checked)
};

struct Cas {
  const char* nom;
  std::vector<Pas> pas;
};

TEST(LimiteurTentatives, CountsRefusesAndForgetsAsTheClockGoes) {
  const std::vector<Cas> cas{
      {"below the threshold nothing is refused",
       {{0, 'C', "a", false}, {0, 'C', "a", false, 0}, {0, 'R', "a", false}}},
      {"the threshold refuses a minute, each attempt while refused doubles it up to the cap",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true, 60},
        {30, 'R', "a", true, 120},
        {119, 'R', "a", true, 240},
        {240, 'R', "a", false, 0},
        // Still at the threshold within the window: the next failure refuses again, at the cap.
        {0, 'C', "a", true, 240},
        // The first failures have left the window: below the threshold again.
        {240, 'C', "a", false, 0}}},
      {"other keys are not touched",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true},
        {0, 'R', "b", false}, {0, 'C', "b", false, 0}}},
      {"a success starts the key afresh",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'O', "a", false},
        {0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true, 60}}},
      {"a success ends a refusal",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true}, {0, 'O', "a", false},
        {0, 'R', "a", false, 0}}},
      {"attempts older than the window are forgotten",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {600, 'C', "a", false},
        {0, 'C', "a", false}, {0, 'C', "a", true, 60}}},
      {"after a quiet window the delay starts again from one minute",
       {{0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true},
        {10, 'R', "a", true, 120},
        {720, 'R', "a", false},
        {0, 'C', "a", false}, {0, 'C', "a", false}, {0, 'C', "a", true, 60}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TLimiteurTentatives::Instant t{};
    TLimiteurTentatives limiteur(REGLE, [&] { return t; });
    for (std::size_t i = 0; i < c.pas.size(); ++i) {
      const Pas& p = c.pas[i];
      SCOPED_TRACE("step " + std::to_string(i));
      t += std::chrono::seconds(p.secondes);
      switch (p.action) {
        case 'C': EXPECT_EQ(limiteur.Compter(p.cle), p.attendu); break;
        case 'R': EXPECT_EQ(limiteur.Refuser(p.cle), p.attendu); break;
        default: limiteur.Oublier(p.cle);
      }
      if (p.restant >= 0) {
        EXPECT_EQ(limiteur.RefusRestant(p.cle).count(), p.restant);
      }
    }
  }
}

TEST(LimiteurTentatives, KeysWithNothingLeftToRememberDoNotPileUp) {
  TLimiteurTentatives::Instant t{};
  TLimiteurTentatives limiteur(REGLE, [&] { return t; });
  for (int i = 0; i < 1000; ++i) limiteur.Compter("membre" + std::to_string(i));
  for (int i = 0; i < 3; ++i) limiteur.Compter("obstine");
  EXPECT_EQ(limiteur.NombreCles(), 1001u);
  // The window has passed for all but the last failure of the one who went on.
  t += 9min + 59s;
  EXPECT_TRUE(limiteur.Compter("obstine"));
  t += 1s;
  EXPECT_EQ(limiteur.NombreCles(), 1u);
  t += 10min;
  EXPECT_EQ(limiteur.NombreCles(), 0u);
}

}  // namespace
}  // namespace valdrix
