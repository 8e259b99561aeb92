// The pure rules of the card path. Which sessions a card's flags and destination reach is the
// event hub's, tested with it (tests/push/event_hub_test.cpp).

#include "db/card_events.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

TEST(FiltreRepetition, ARepeatWithinTwoSecondsIsDroppedOnceAndEmptiesTheMemory) {
  const auto t0 = std::chrono::system_clock::time_point(std::chrono::hours(1000));
  TFiltreRepetition filtre(t0);
  struct Pas {
    const char* commande;
    std::chrono::milliseconds instant;
    bool livre;
  };
  const Pas pas[] = {
      {"A", 0ms, true},
      {"A", 1000ms, false},  // repeat: dropped, and forgotten
      {"A", 1500ms, true},   // a third presentation goes through
      {"A", 1600ms, false},
      {"A", 1700ms, true},
      {"A", 3701ms, true},   // more than 2 seconds after the last delivery
      {"B", 3702ms, true},   // another card at once
      {"A", 3703ms, true},
  };
  for (const Pas& p : pas) {
    const bool livre = filtre.Accepter(p.commande, t0 + p.instant);
    EXPECT_EQ(livre, p.livre) << p.commande << " at " << p.instant.count() << " ms";
    if (livre) filtre.Noter(p.commande, t0 + p.instant);
  }
  EXPECT_EQ(filtre.DerniereCommande(), "A");
  EXPECT_EQ(filtre.Dernier(), t0 + 3703ms);
}

TEST(FiltreRepetition, ExactlyTwoSecondsIsStillARepeat) {
  const auto t0 = std::chrono::system_clock::time_point(std::chrono::hours(1000));
  TFiltreRepetition filtre(t0);
  ASSERT_TRUE(filtre.Accepter("A", t0));
  filtre.Noter("A", t0);
  EXPECT_FALSE(filtre.Accepter("A", t0 + 2s));
}

TEST(Destinataires, AnEmptyDestinationMeansEverySession) {
  EXPECT_TRUE(EstDestinataire("10.0.0.5", ""));
  EXPECT_TRUE(EstDestinataire("10.0.0.5", "10.0.0.5"));
  EXPECT_FALSE(EstDestinataire("10.0.0.5", "10.0.0.6"));
  EXPECT_FALSE(EstDestinataire("10.0.0.5", "10.0.0.50"));
}

}  // namespace
}  // namespace valdrix
