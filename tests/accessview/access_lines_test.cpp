/*
 * Checks how one access right becomes text, with no window or database involved. The remaining and
 * used amounts of a right go through TexteRestantLigne for its line and ContenuPanneau for the
 * detail pane, and one table holds both to the same case. Durations, end dates and elapsed seconds
 * are checked apart on their edge values.
 */
#include "accessview/access_lines.hpp"

#include <gtest/gtest.h>

namespace valdrix::accessview {
namespace {

TEST(TexteDureeLigne, DeuxChiffresParPartie) {
  // 3725 is 1 × 3600 + 2 × 60 + 5. Hours are not carried into days, so 360000 seconds give three
  // hour digits instead of wrapping after 23.
  const std::pair<std::int64_t, std::string> cas[] = {
      {3725, "01:02:05"}, {0, "00:00:00"}, {59, "00:00:59"}, {86399, "23:59:59"},
      {360000, "100:00:00"},  // a large credit keeps all its hours
  };
  for (const auto& [secondes, texte] : cas) EXPECT_EQ(TexteDureeLigne(secondes), texte) << secondes;
}

TEST(ContenuLigne, SeancesAvantTempsEtTitresDuPanneau) {
  TTraductions t;
  t.RemplirIntegres();
  struct Cas {
    const char* nom;
    std::int32_t restantTemps, consommeTemps, restantSeances, consommeSeances;
    std::string ligne;
    bool bTemps, bSeances;
    std::string titre, titreConsomme;
  };
  const Cas cas[] = {
      {"temps", 3725, 5400, 0, 0, "Temps restant: 01:02:05", true, false, "Temps restant", "Temps consommé"},
      {"seances", 0, 0, 7, 3, "Séances restantes: 7", false, true, "Séances restantes", "Séances consommées"},
      // Both left: the line and the pane's titles speak of sessions, the time blocks still show.
      {"les deux", 3725, 60, 4, 6, "Séances restantes: 4", true, true, "Séances restantes", "Séances consommées"},
      {"rien", 0, 0, 0, 12, "", false, false, "", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TEnr_DroitLigne l;
    l.idACT = 1;
    l.Nom = "Carte 10 séances";
    l.Restant_Temps = c.restantTemps;
    l.Consomme_Temps = c.consommeTemps;
    l.Restant_Seance = c.restantSeances;
    l.Consomme_Seance = c.consommeSeances;
    EXPECT_EQ(TexteRestantLigne(l, t), c.ligne);
    const TEnr_Panneau p = ContenuPanneau(l, t);
    EXPECT_EQ(p.bTemps, c.bTemps);
    EXPECT_EQ(p.bSeances, c.bSeances);
    EXPECT_EQ(p.sTitreRestant, c.titre);
    EXPECT_EQ(p.sTitreConsomme, c.titreConsomme);
    EXPECT_EQ(p.sAcces, "Carte 10 séances");
    EXPECT_EQ(p.sValidite, "Illimité");
    // The rows with time left share 3725 seconds, which is why 1, 2 and 5 can be fixed here; a row
    // with another amount needs its own expected values.
    if (c.bTemps) {
      EXPECT_EQ(p.restant.heures, 1);
      EXPECT_EQ(p.restant.minutes, 2);
      EXPECT_EQ(p.restant.secondes, 5);
    }
  }
  // Counters are padded to three digits in the pane, while the line shows the bare number.
  TEnr_DroitLigne seances;
  seances.Restant_Seance = 7;
  seances.Consomme_Seance = 3;
  const TEnr_Panneau p = ContenuPanneau(seances, t);
  EXPECT_EQ(p.sSeancesRestantes, "007");
  EXPECT_EQ(p.sSeancesConsommees, "003");
}

TEST(TexteValidite, SansFinOuDate) {
  EXPECT_EQ(TexteValidite(DateHeure()), "Illimité");
  // Day 9 and month 3 differ and both need a leading zero, so a swapped order or lost padding
  // shows.
  const auto fin = DateHeure::Composer({2027, 3, 9, 0, 0, 0, 0});
  ASSERT_TRUE(fin);
  EXPECT_EQ(TexteValidite(*fin), "Valide jusqu'au 09/03/2027");
}

TEST(SecondesDepuis, SecondesEntieresJamaisNegatives) {
  const DateHeure entree(46000.5);
  // DateHeure counts in days, hence the division by 86400. The extra 0.9 second is cut off, not
  // rounded up to 3726.
  EXPECT_EQ(SecondesDepuis(entree, DateHeure(46000.5 + 3725.9 / 86400.0)), 3725);
  EXPECT_EQ(SecondesDepuis(entree, entree), 0);
  // A clock behind the database's by a little: no negative presence.
  EXPECT_EQ(SecondesDepuis(entree, DateHeure(46000.5 - 2.0 / 86400.0)), 0);
}

}  // namespace
}  // namespace valdrix::accessview
