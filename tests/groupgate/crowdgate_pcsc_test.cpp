// crowdgate reading its card through PC/SC: a card put on pcscd's virtual reader opens the group
// leader's account and the group is recorded, as with the club's contactless reader.

#include "crowdgate_fixture.hpp"

#include "support/vpcd_card.hpp"

namespace valdrix::test {
namespace {

// Runs the kiosk window on a PC/SC reader instead of the fixture's test reader: a card is laid on
// the virtual reader, the window's own timer reads it, then a group of two is validated and looked
// up in the database. The window is built by hand, because Ouvrir supplies a test reader and stops
// the polling. The test is skipped when the virtual reader cannot be reached.
class CrowdgatePcsc : public KiosqueGroupe {};

TEST_F(CrowdgatePcsc, CarteDeLeaSurLeLecteurVirtuelPuisUnGroupe) {
  CarteVirtuelle carte({0x00, 0x01, 0x86, 0xA1});  // card 100001
  if (!carte.Poser()) {
    GTEST_SKIP() << "pcscd with the vsmartcard-vpcd driver does not listen on 127.0.0.1:"
                 << CarteVirtuelle::PORT_LECTEUR << " (scripts/pcscd-start starts it)";
  }
  Base().Executer({"UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = CURRENT_TIMESTAMP "
                   "WHERE CPA_IDCLI = 1000 AND CPA_SORTIE IS NULL"});
  const auto passages = Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1000");
  // Needed before btnValider is touched: the modal message holds up that click until this timer
  // closes it.
  fermeMessages_ = std::make_unique<TFermeMessages>();
  fenetre_ = std::make_unique<groupgate::TfrmPrincipale>(OptionsKiosqueTest("crowdgate", 7000, dossier_->Chemin()),
                                                         cardkiosk::LecteurPcsc("Virtual PCD"));
  fenetre_->resize(1280, 800);
  fenetre_->show();
  fenetre_->Demarrer();

  ASSERT_TRUE(QTest::qWaitFor([&] { return TexteDe("lblClient_Valeur") == "MARTIN Léa"; }, 10000));
  EXPECT_EQ(fenetre_->CarteAffichee(), CARTE_LEA);
  Taper("2");
  Toucher("btnValider");
  carte.Retirer();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "2 passage(s) enregistré(s).");
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1000"), passages + 2);
  // One row carrying 2, against the two visit rows counted above.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM MESURE_CAPTEUR WHERE MESU_ENTREE = 2 AND MESU_IDCAPT = " +
                   std::to_string(fenetre_->Config().idCapteur)),
            1);
}

}  // namespace
}  // namespace valdrix::test
