/*
 * Checks the queries behind the video screen against a real database: which kiosk a machine is,
 * which advertising pictures a centre shows, and which planned video comes next. Each test writes
 * its rows through Base().Executer, calls one reading function and compares the result. Rows that
 * must be left out are placed where they would win if their filter were missing.
 */
#include "video/video_data.hpp"

#include "db/transaction.hpp"
#include "support/database_fixture.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

class DonneesEcranVideo : public test::SuiteSchema {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    sql_ = Base().Ouvrir();
  }
  void TearDown() override {
    // The test's own session closes before the rows are deleted, so nothing it still has open can
    // get in the way. Planning rows go first because they refer to videos and kiosks by id.
    sql_.reset();
    Base().Executer({"DELETE FROM BORNE_VIDEO_PLANNING", "DELETE FROM VIDEO",
                     "DELETE FROM PUBLICITE", "DELETE FROM BORNE_INTERACTIVE"});
    SuiteBase::TearDown();
  }
  std::unique_ptr<soci::session> sql_;
};

TEST_F(DonneesEcranVideo, TheKioskNamingThisMachineElseTheOneWithoutAddress) {
  struct Cas {
    const char* nom;
    std::vector<std::string> bornes;
    std::int64_t attendu;
  };
  const Cas cas[] = {
      {"by address among others",
       {"(1, '10.0.0.9;192.168.1.20')", "(2, NULL)", "(3, '192.168.1.2')"},
       1},
      {"by machine name", {"(4, 'ECRAN-SALLE')", "(5, '')"}, 4},
      {"no address: the one without", {"(6, '10.9.9.9')", "(7, '  ')"}, 7},
      {"none at all", {"(8, '10.9.9.9')"}, -1},
      {"a quote in the name is only text", {"(9, 'O''BRIEN')", "(10, NULL)"}, 10},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Kiosks of the previous case must go, or one without an address could be picked again.
    std::vector<std::string> instructions = {"DELETE FROM BORNE_INTERACTIVE"};
    for (const auto& b : c.bornes)
      instructions.push_back("INSERT INTO BORNE_INTERACTIVE (BINT_ID, BINT_ADRESSE_IP) VALUES " +
                             b);
    Base().Executer(instructions);
    // The machine name depends on the word "quote" in the case's label, so rewording a label can
    // change what is tested. Pasted into the SQL text, this name would make the condition true for
    // every row; passed as a value it matches nothing, which leaves kiosk 10.
    const std::string nom =
        std::string(c.nom).find("quote") != std::string::npos ? "X' OR 1=1 OR '" : "ECRAN-SALLE";
    EXPECT_EQ(LireBorneEcran(*Base().Ouvrir(), "192.168.1.20", nom), c.attendu);
  }
}

TEST_F(DonneesEcranVideo, TheCentresCurrentPicturesInTheirOrder) {
  // Picture 2 starts and expires today, so both dates are inclusive. The rows to leave out have
  // order 0 and would come first if they slipped through. Inserts without a column list depend on
  // the table's column order.
  Base().Executer({
      "INSERT INTO PUBLICITE (PUB_ID, PUB_TYPE, PUB_IMAGE, PUB_IMAGE_EXTENSION, PUB_TEMPS, "
      "PUB_ORDRE, "
      "PUB_ACTIVATION, PUB_EXPIRATION, PUB_CREATION_IDCTR) VALUES "
      "(1, 1, 'deux', '.png', '00:00:08', 2, CURRENT_DATE - 10, NULL, 1001)",
      "INSERT INTO PUBLICITE VALUES (2, 1, 'libelle', 'un', 'jpg', '00:01:30', 1, CURRENT_DATE, "
      "CURRENT_DATE, 1001)",
      // left out: expired, not yet active, another centre, another type, no picture
      "INSERT INTO PUBLICITE VALUES (3, 1, NULL, 'vieux', 'png', '00:00:05', 0, CURRENT_DATE - 10, "
      "CURRENT_DATE - 1, 1001)",
      "INSERT INTO PUBLICITE VALUES (4, 1, NULL, 'futur', 'png', '00:00:05', 0, CURRENT_DATE + 1, "
      "NULL, 1001)",
      "INSERT INTO PUBLICITE VALUES (5, 1, NULL, 'autre', 'png', '00:00:05', 0, CURRENT_DATE, "
      "NULL, 1002)",
      "INSERT INTO PUBLICITE VALUES (6, 2, NULL, 'web', 'png', '00:00:05', 0, CURRENT_DATE, NULL, "
      "1001)",
      "INSERT INTO PUBLICITE VALUES (7, 1, NULL, '', 'png', '00:00:05', 0, CURRENT_DATE, NULL, "
      "1001)",
      "INSERT INTO PUBLICITE VALUES (8, 1, NULL, NULL, 'png', '00:00:05', 0, CURRENT_DATE, NULL, "
      "1001)",
  });
  const auto lignes = LireLignesPublicite(*sql_, 1001);
  ASSERT_EQ(lignes.size(), 2u);
  // Order 1 comes before order 2, although the picture with order 2 has the lower id.
  EXPECT_EQ(lignes[0].image.value_or(""), "un");
  EXPECT_EQ(lignes[0].sExtension, "jpg");
  // Durations are fractions of a day: 00:01:30 is 90 / 86400, hence the product and the tolerance.
  // The extension comes back as stored, with or without its dot.
  EXPECT_NEAR(lignes[0].dtTemps.Jours() * 86400.0, 90.0, 1e-6);
  EXPECT_EQ(lignes[1].image.value_or(""), "deux");
  EXPECT_EQ(lignes[1].sExtension, ".png");
  EXPECT_NEAR(lignes[1].dtTemps.Jours() * 86400.0, 8.0, 1e-6);
  EXPECT_TRUE(LireLignesPublicite(*sql_, 1003).empty());
}

TEST_F(DonneesEcranVideo, TheNextVideoOfTheDayForTheKioskAfterTheGivenTime) {
  Base().Executer({
      "INSERT INTO BORNE_INTERACTIVE (BINT_ID, BINT_DOSSIER_FILMS) VALUES (1, '/films/salle1')",
      "INSERT INTO BORNE_INTERACTIVE (BINT_ID, BINT_DOSSIER_FILMS) VALUES (2, '/films/salle2')",
      "INSERT INTO VIDEO (VIDE_ID, VIDE_LIBELLE, VIDE_FICHIER, VIDE_DUREE, VIDE_FOURNISSEUR) "
      "VALUES (10, 'Pump', 'pump.mp4', '00:45:00', 0)",
      "INSERT INTO VIDEO (VIDE_ID, VIDE_LIBELLE, VIDE_FICHIER, VIDE_DUREE, VIDE_FOURNISSEUR) "
      "VALUES (11, 'Yoga', 'yoga.mp4', '00:30:00', 3)",
      "INSERT INTO BORNE_VIDEO_PLANNING VALUES (1, 1, 10, 4, '09:00:00')",
      "INSERT INTO BORNE_VIDEO_PLANNING VALUES (2, 1, 11, 4, '18:30:00')",
      "INSERT INTO BORNE_VIDEO_PLANNING VALUES (3, 1, 10, 4, '12:15:00')",
      "INSERT INTO BORNE_VIDEO_PLANNING VALUES (4, 2, 10, 4, '10:30:00')",
      "INSERT INTO BORNE_VIDEO_PLANNING VALUES (5, 1, 10, 8, '10:30:00')",
  });
  // Times of day are day fractions too: heure(12, 15) is 44100 / 86400, about 0.5104.
  const auto heure = [](int h, int m) { return DateHeure((h * 3600 + m * 60) / 86400.0); };
  // From 10:00 the answer is planning row 3 at 12:15, though row 2 at 18:30 was inserted earlier.
  // Rows 4 and 5, both at 10:30, would be nearer but belong to another kiosk and another day
  // value.
  auto p = LireProchaineVideo(*sql_, 4, 1, heure(10, 0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->video.idVideo, 10);
  EXPECT_NEAR(p->video.dtHeure.Jours() * 86400.0, 12 * 3600 + 15 * 60, 1e-3);
  EXPECT_NEAR(p->video.dtDuree.Jours() * 86400.0, 45 * 60, 1e-3);
  EXPECT_EQ(p->video.sLibelle, "Pump");
  EXPECT_EQ(p->video.sFichier, "pump.mp4");
  EXPECT_EQ(p->sDossierFilms, "/films/salle1");

  p = LireProchaineVideo(*sql_, 4, 1, heure(12, 15));  // strictly after
  ASSERT_TRUE(p);
  EXPECT_EQ(p->video.idVideo, 11);
  EXPECT_EQ(p->video.iFournisseur, 3);
  // Nothing follows 18:30, and the search does not wrap round to the 09:00 video.
  EXPECT_FALSE(LireProchaineVideo(*sql_, 4, 1, heure(18, 30)));
  EXPECT_FALSE(LireProchaineVideo(*sql_, 16, 1, heure(0, 0)));
  // -1 is what LireBorneEcran gives when no kiosk fits; here it simply finds no video.
  EXPECT_FALSE(LireProchaineVideo(*sql_, 4, -1, heure(0, 0)));
}

}  // namespace
}  // namespace valdrix
