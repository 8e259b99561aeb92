// crowdgate through its window: cards, keypad, entries and exits, the sensor, the staff dialog.

#include "crowdgate_fixture.hpp"

#include "cardkiosk/kiosk_log.hpp"

#include <QListWidget>

namespace valdrix::test {
namespace {

using namespace std::chrono_literals;

// Drives the window with cards and touches, then compares the screen, the messages and the
// database rows. A validated group leaves two traces: visit rows for the member, one per person,
// and a single sensor row holding the number of people. Most checks therefore look at both, as a
// difference for the visits and through the current window's sensor for the counts. Léa's open
// visits are closed before each test, because an exit first uses up those of the day. Comptes
// needs Ouvrir to have run, since it asks the window for its sensor.
class Crowdgate : public KiosqueGroupe {
 protected:
  void SetUp() override {
    KiosqueGroupe::SetUp();
    // Each test starts with Léa out of the club.
    Base().Executer({"UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = CURRENT_TIMESTAMP "
                     "WHERE CPA_IDCLI = 1000 AND CPA_SORTIE IS NULL"});
  }
  std::int64_t PassagesLea() const {
    return Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1000");
  }
  std::int64_t Comptes() const {
    return Nombre("SELECT COUNT(*) FROM MESURE_CAPTEUR WHERE MESU_IDCAPT = " +
                  std::to_string(fenetre_->Config().idCapteur));
  }
};

TEST_F(Crowdgate, CarteDUnMembreOuvreSonCompte) {
  Ouvrir();
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_FALSE(TexteDe("lblHeure").isEmpty()) << "the clock runs once connected";
  Carte(CARTE_LEA);
  ASSERT_TRUE(Visible("pnlCompte"));
  EXPECT_FALSE(Visible("pnlAccueil"));
  EXPECT_EQ(TexteDe("lblClient_Valeur"), "MARTIN Léa");
  EXPECT_FALSE(TexteDe("lblAcces").isEmpty());
  EXPECT_TRUE(TexteDe("lblValidite").startsWith("Valide jusqu'au ")) << TexteDe("lblValidite").toStdString();
  EXPECT_EQ(TexteDe("lblNombre"), "000");
  EXPECT_TRUE(Visible("imgEntree_Actif"));
  EXPECT_FALSE(Visible("imgSortie_Actif"));
  EXPECT_FALSE(Visible("btnConfig"));
  EXPECT_FALSE(Visible("btnQuitter"));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(fenetre_->CarteAffichee(), CARTE_LEA);
}

TEST_F(Crowdgate, CarteTenueNeRouvrePasUneAutreLaRemplace) {
  Ouvrir(60s, /*avecMinuterie=*/true);
  lecteur_->Poser(Serie(CARTE_LEA));
  // Longer than the half second between two reads, so the card has been seen at least once.
  QTest::qWait(700);
  ASSERT_EQ(TexteDe("lblClient_Valeur"), "MARTIN Léa");
  // Read again every half second while it lies there: a reopening would read the new name.
  Base().Executer({"UPDATE CLIENTS SET CLI_PRENOM = 'Léonie' WHERE CLI_ID = 1000"});
  // Long enough for two more reads of the same card. The name changed in the database would appear
  // if either of them opened the account again.
  QTest::qWait(1200);
  EXPECT_EQ(TexteDe("lblClient_Valeur"), "MARTIN Léa");
  Base().Executer({"UPDATE CLIENTS SET CLI_PRENOM = 'Léa' WHERE CLI_ID = 1000"});

  // Laid down without returning to the home panel: a different card takes over the open account at
  // once.
  lecteur_->Poser(Serie(CARTE_THOMAS));
  QTest::qWait(700);
  EXPECT_EQ(TexteDe("lblClient_Valeur"), "NGUYEN Thomas");
  EXPECT_EQ(fenetre_->CarteAffichee(), CARTE_THOMAS);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Crowdgate, CarteInconnueOuIllisible) {
  Ouvrir();
  // A well-formed serial, 00ABCDEF, that belongs to nobody: the database is asked and the home
  // panel stays.
  Carte(0xABCDEF);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Aucun client associé à cette carte");
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_EQ(fenetre_->CarteAffichee(), 0);
  EXPECT_FALSE(fenetre_->TraitementCarte());

  // Laid directly on the reader because Carte only produces hexadecimal serials. X and Y are not
  // hexadecimal digits, so the serial is refused with its text in the message.
  lecteur_->Poser("12XY");
  fenetre_->InterrogerLecteur();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], "Carte non reconnue: 12XY");
  EXPECT_TRUE(Visible("pnlAccueil"));
}

TEST_F(Crowdgate, ClavierEtSens) {
  Ouvrir();
  Carte(CARTE_LEA);
  Taper("1234");
  // Three digits at most: 1, 12, 123, then 1234 goes over and is held at 999.
  EXPECT_EQ(TexteDe("lblNombre"), "999");
  Toucher("btnErase");
  // Erasing drops the last digit of the number held, 999 to 99, and not the last key typed, which
  // would have given 123.
  EXPECT_EQ(TexteDe("lblNombre"), "099");
  for (int chiffre = 0; chiffre < 10; ++chiffre) {
    // Pads to two digits, so 7 gives btn07, the names used by the keypad.
    const auto nom = QString("btn%1").arg(chiffre, 2, 10, QChar('0')).toStdString();
    EXPECT_TRUE(Objet<QPushButton>(nom.c_str())->text().isEmpty()) << "the picture shows the digits";
    EXPECT_EQ(Objet<QPushButton>(nom.c_str())->property("tag").toInt(), chiffre);
  }

  Toucher("imgSortie_Inactif");
  EXPECT_EQ(fenetre_->Sens(), groupgate::SensPassage::Sortie);
  EXPECT_TRUE(Visible("imgSortie_Actif"));
  EXPECT_TRUE(Visible("imgEntree_Inactif"));
  Toucher("imgEntree_Inactif");
  EXPECT_EQ(fenetre_->Sens(), groupgate::SensPassage::Entree);

  // The return picture resets everything, entry selected again.
  Toucher("imgSortie_Inactif");
  Toucher("btnRetour");
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_EQ(TexteDe("lblNombre"), "000");
  EXPECT_EQ(TexteDe("lblClient_Valeur"), "....");
  EXPECT_EQ(fenetre_->Sens(), groupgate::SensPassage::Entree);
}

TEST_F(Crowdgate, RienSansPersonneNiMembre) {
  Ouvrir();
  const auto passages = PassagesLea();
  const auto comptes = Comptes();
  // Neither touch may show a message or write a row: the first has no member, the second has a
  // member but 000 people.
  Toucher("btnValider");  // before any card
  Carte(CARTE_LEA);
  Toucher("btnValider");  // 0 people
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(Visible("pnlCompte"));
  EXPECT_EQ(PassagesLea(), passages);
  EXPECT_EQ(Comptes(), comptes);
}

TEST_F(Crowdgate, CinqEntreesCinqPassagesEtUnCompte) {
  Ouvrir();
  ASSERT_GT(fenetre_->Config().idCapteur, 0);
  const auto passages = PassagesLea();
  Carte(CARTE_LEA);
  Taper("5");
  Toucher("btnValider");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "5 passage(s) enregistré(s).");
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_EQ(PassagesLea(), passages + 5);
  // The total can be exact here because SetUp left Léa no open visit, so the five open ones dated
  // today are those of this group.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1000 AND "
                   "CPA_IDACT = 3150 AND CPA_IDCCT = 80 AND CPA_IDCTR = 1001 AND "
                   "CPA_CREATION_IDCTR = 1001 AND CPA_SORTIE IS NULL AND "
                   "CPA_ENTREE > CURRENT_DATE"),
            5);
  EXPECT_EQ(Comptes(), 1);
  // Entries in the thousands and exits below: 5 entries and 0 exits give 5000. The query expects a
  // single row, which the count above has checked.
  EXPECT_EQ(Nombre("SELECT MESU_ENTREE * 1000 + MESU_SORTIE FROM MESURE_CAPTEUR WHERE MESU_IDCAPT = " +
                   std::to_string(fenetre_->Config().idCapteur)),
            5000);
}

TEST_F(Crowdgate, SortieFermeLesPassagesOuvertsPuisCompleteLeGroupe) {
  Base().Executer({
      "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_IDCTR, CPA_IDCCT, CPA_ENTREE) "
      "VALUES (990001, 1000, 3150, 1001, 80, CURRENT_TIMESTAMP)",
      "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_IDCTR, CPA_IDCCT, CPA_ENTREE) "
      "VALUES (990002, 1000, 3150, 1001, 80, CURRENT_TIMESTAMP)",
      // Yesterday's forgotten visit is not today's: it stays open.
      "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_IDCTR, CPA_IDCCT, CPA_ENTREE) "
      "VALUES (990003, 1000, 3150, 1001, 80, DATEADD(-1 DAY TO CURRENT_DATE))",
  });
  Ouvrir();
  // Counted after the three inserts, so only the visits added by the exit itself appear in the
  // difference.
  const auto passages = PassagesLea();
  Carte(CARTE_LEA);
  Toucher("imgSortie_Inactif");
  Taper("5");
  Toucher("btnValider");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "5 passage(s) enregistré(s).");
  // The first two of the five people leaving are matched with today's open visits, which receive
  // their exit time.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_ID IN (990001, 990002) "
                   "AND CPA_SORTIE IS NOT NULL"),
            2);
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_ID = 990003 AND CPA_SORTIE IS NULL"), 1);
  // The three people left over have no open visit: each gets a new row, already closed. 2 closed
  // and 3 added make the group of 5.
  EXPECT_EQ(PassagesLea(), passages + 3);
  // Léa's subscription keeps a visitor an hour and a half.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1000 AND "
                   "CPA_ID NOT IN (990001, 990002, 990003) AND CPA_IDACT = 3150 AND "
                   "CPA_SORTIE >= CURRENT_TIMESTAMP - 1 AND "
                   "DATEDIFF(SECOND FROM CPA_ENTREE TO CPA_SORTIE) = 5400"),
            3);
  // 0 entries and 5 exits: the sensor counts the whole group, whether a visit was closed or added.
  EXPECT_EQ(Nombre("SELECT MESU_ENTREE * 1000 + MESU_SORTIE FROM MESURE_CAPTEUR WHERE MESU_IDCAPT = " +
                   std::to_string(fenetre_->Config().idCapteur)),
            5);
}

TEST_F(Crowdgate, CompteRefuseAucunPassage) {
  // Makes the database refuse a sensor row of exactly 7 entries, which is why the group typed
  // below is of seven. The visit rows themselves meet no obstacle, so finding none of them shows
  // that both writes stand or fall together.
  Base().Executer({
      "CREATE EXCEPTION E_CAPTEUR_TEST 'capteur en panne'",
      "CREATE TRIGGER T_CAPTEUR_TEST FOR MESURE_CAPTEUR BEFORE INSERT AS "
      "BEGIN IF (NEW.MESU_ENTREE = 7) THEN EXCEPTION E_CAPTEUR_TEST; END",
  });
  Ouvrir();
  const auto passages = PassagesLea();
  Carte(CARTE_LEA);
  Taper("7");
  Toucher("btnValider");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].contains("capteur en panne")) << Messages()[0].toStdString();
  // The group stays on screen to be validated again, and nothing of it was written.
  EXPECT_TRUE(Visible("pnlCompte"));
  EXPECT_EQ(TexteDe("lblNombre"), "007");
  EXPECT_EQ(PassagesLea(), passages);
  EXPECT_EQ(Comptes(), 0);
  EXPECT_NE(JournalKiosque().find("Maj_FMI: "), std::string::npos) << JournalKiosque();
  // The trigger uses the exception, so it has to be dropped first.
  Base().Executer({"DROP TRIGGER T_CAPTEUR_TEST", "DROP EXCEPTION E_CAPTEUR_TEST"});
}

TEST_F(Crowdgate, BaseArreteeRienPuisUneSeuleFoisApres) {
  Ouvrir();
  const auto passages = PassagesLea();
  Carte(CARTE_LEA);
  Taper("4");
  // Stopped after the card and the number are in, so that only the validation meets the missing
  // database.
  Base().Arreter();
  Toucher("btnValider");
  // Restarted before the checks, because PassagesLea and Comptes query the same database.
  Base().Relancer();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(Messages()[0].isEmpty());
  EXPECT_TRUE(Visible("pnlCompte"));
  EXPECT_EQ(PassagesLea(), passages);
  EXPECT_EQ(Comptes(), 0);
  // Another log label than for the refused sensor row: here the failure is recorded under the
  // visits.
  EXPECT_NE(JournalKiosque().find("btnEntreeClick (Passage): "), std::string::npos) << JournalKiosque();

  // Validated again once the database is back: the group is recorded once.
  Toucher("btnValider");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], "4 passage(s) enregistré(s).");
  EXPECT_EQ(PassagesLea(), passages + 4);
  // Still one sensor row after two touches on btnValider, so the failed attempt left nothing
  // behind to be counted twice.
  EXPECT_EQ(Comptes(), 1);
}

TEST_F(Crowdgate, InactiviteRameneALAccueil) {
  Ouvrir(200ms);
  Carte(CARTE_LEA);
  Taper("3");
  ASSERT_TRUE(Visible("pnlCompte"));
  // Well past the 200 ms of inactivity given to Ouvrir, with the event loop running so that the
  // window's timer can fire.
  QTest::qWait(700);
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_EQ(fenetre_->CarteAffichee(), 0);
  EXPECT_EQ(TexteDe("lblNombre"), "000");
  // The card is read again from the home panel.
  Carte(CARTE_LEA);
  // The same card opens the account again, unlike a card held while its account is on screen: the
  // return home has cleared the card shown.
  EXPECT_TRUE(Visible("pnlCompte"));
}

}  // namespace
}  // namespace valdrix::test
