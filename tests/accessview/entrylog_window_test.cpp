// entrylog through its window: a card's six lines, what is left, the right pane, presence and
// the exit key, unknown cards.

#include "entrylog_fixture.hpp"

#include "accessview/entry_pictures.hpp"
#include "support/vpcd_card.hpp"

#include <regex>

namespace valdrix::test {
namespace {

// Adds helpers around one visit of Thomas: its entry is set relative to the database's clock, and
// its exit is read back from the table, so a test does not rely on the window alone to know what
// was recorded.
class Entrylog : public KiosqueAcces {
 protected:
  // Thomas came in `secondes` ago today and has not left; nothing else of his is open. Just
  // after midnight that moment was yesterday: he came in at midnight then, still today's visit.
  void ThomasEntreIlYA(int secondes) {
    // The other visits without a right go first, leaving row 5725 as his one candidate for a
    // presence. Visits tied to a right stay, because they count as what was used on it. With 600
    // seconds at 00:05, MAXVALUE picks 00:00 and not 23:55 of the day before.
    Base().Executer({"DELETE FROM CLIENTS_PASSAGE WHERE CPA_IDCLI = 1003 AND CPA_ID <> 5725 AND CPA_IDACT IS NULL",
                     "UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = NULL, CPA_ENTREE = MAXVALUE(DATEADD(-" +
                         std::to_string(secondes) +
                         " SECOND TO CURRENT_TIMESTAMP), CAST(CURRENT_DATE AS TIMESTAMP)) WHERE CPA_ID = 5725"});
  }
  // Seconds since midnight by the database's clock, the one that dates the visits.
  int SecondesDuJour() const {
    // RDB$DATABASE holds exactly one row, which makes it a handy source for a computed value. The
    // cast to text is there because Valeur reads a string.
    return std::stoi(Valeur("SELECT CAST(DATEDIFF(SECOND FROM CAST(CURRENT_DATE AS TIMESTAMP) TO "
                            "CURRENT_TIMESTAMP) AS VARCHAR(10)) FROM RDB$DATABASE"));
  }
  // Gives "<null>" as long as the visit is open.
  std::string SortieThomas(std::int64_t passage = PASSAGE_THOMAS) const {
    return Valeur("SELECT CAST(CPA_SORTIE AS VARCHAR(40)) FROM CLIENTS_PASSAGE WHERE CPA_ID = " +
                  std::to_string(passage));
  }
};

TEST_F(Entrylog, LignesDeLaCarteAvecLeursNumerosEtCeQuiReste) {
  ThomasEntreIlYA(600);
  Ouvrir();
  Carte(CARTE_THOMAS);
  ASSERT_TRUE(Visible("pnlCompte"));
  EXPECT_EQ(TexteDe("lblClient"), "NGUYEN Thomas");
  EXPECT_TRUE(Messages().empty());
  // Places 2 and 4 are empty: their lines say nothing and cannot be touched.
  struct Ligne {
    int n;
    std::string numero, nom, validite, temps;
  };
  const std::string jusqua = "Valide jusqu'au ";
  // An empty numero marks an empty place, whose touch zone must be hidden. For dated rights
  // validite holds only the opening words; the pattern below checks the date that follows them.
  const Ligne lignes[] = {
      {1, "1", "Abonnement annuel", jusqua, ""},
      {2, "", "", "", ""},
      {3, "3", "Carte 10 séances", jusqua, "Séances restantes: 7"},
      {4, "", "", "", ""},
      {5, "5", "Crédit 20 heures", jusqua, "Temps restant: 18:30:00"},
      {6, "6", "Piscine illimitée", "Illimité", ""},
  };
  const std::regex date("Valide jusqu'au [0-3][0-9]/[01][0-9]/20[0-9][0-9]");
  for (const Ligne& l : lignes) {
    SCOPED_TRACE(l.n);
    const QString n = QString::number(l.n);
    EXPECT_EQ(TexteDe("btn0" + n), l.numero);
    EXPECT_EQ(TexteDe("lblNomAcces_" + n), l.nom);
    EXPECT_EQ(TexteDe("lblValidite_" + n).substr(0, l.validite.size()), l.validite);
    if (l.validite == jusqua) {
      EXPECT_TRUE(std::regex_match(TexteDe("lblValidite_" + n), date));
    }
    EXPECT_EQ(TexteDe("lblTemps_" + n), l.temps);
    EXPECT_EQ(Visible("btnClick_" + n), !l.numero.empty());
    // The zone's tag carries its line number, and must do so on empty lines as well.
    EXPECT_EQ(Objet<QLabel>("btnClick_" + n)->property("tag").toInt(), l.n);
  }
  // The end of the ten visits, as the database writes it.
  EXPECT_EQ(TexteDe("lblValidite_3"),
            "Valide jusqu'au " +
                Valeur("SELECT LPAD(EXTRACT(DAY FROM ACT_FIN), 2, '0') || '/' || LPAD(EXTRACT(MONTH FROM ACT_FIN), 2, "
                       "'0') || '/' || EXTRACT(YEAR FROM ACT_FIN) FROM CLIENTS_ACTIVITE WHERE ACT_ID = 5711"));
  // Thomas is a member; the quit control shows for a staff card only.
  EXPECT_FALSE(Visible("btnQuitter"));
}

TEST_F(Entrylog, VoletDUneLigneEtRetourALaPresence) {
  // The presence shown is an hour and two minutes: that long after midnight at least.
  if (SecondesDuJour() < 3725 + 60) GTEST_SKIP() << "a visit of 1 h 02 cannot have begun today yet";
  ThomasEntreIlYA(3725);
  Ouvrir();
  Carte(CARTE_THOMAS);
  // Presence: the first time block under its own title, with the exit key.
  ASSERT_TRUE(Visible("pnlDroite"));
  EXPECT_EQ(TexteDe("lblDroite_Validite"), "Temps de présence");
  EXPECT_EQ(TexteDe("lblHeures_Restant"), "1");
  // Minutes and seconds are padded to two digits, hours are not.
  EXPECT_EQ(TexteDe("lblMinutes_Restant"), "02");
  // The presence starts at 1:02:05 and grows while the window opens and reads the card, so the
  // seconds get a range: up to 25 seconds of delay pass.
  EXPECT_GE(std::stoi(TexteDe("lblSecondes_Restant")), 5);
  EXPECT_LE(std::stoi(TexteDe("lblSecondes_Restant")), 30) << "read at once";
  EXPECT_EQ(TexteDe("lblUniteHeures_Restant"), "Heures");
  EXPECT_EQ(TexteDe("lblUniteSecondes_Restant"), "Secondes");
  // The presence borrows the block that otherwise shows remaining time, so the block for used time
  // has to stay hidden.
  EXPECT_FALSE(Visible("blocTemps_Consomme"));
  EXPECT_FALSE(Visible("lblDroite_Acces"));
  EXPECT_FALSE(Visible("btnDroite_Fermer"));
  EXPECT_TRUE(Visible("btnSortie"));
  EXPECT_TRUE(Visible("btnDeconnexion"));
  EXPECT_EQ(Objet<QPushButton>("btnDeconnexion")->text().toStdString(), "Déconnexion");

  // The ten visits: the two counters on three digits, no time block.
  Toucher("btnClick_3");
  EXPECT_TRUE(Visible("pnlDroite"));
  EXPECT_EQ(TexteDe("lblDroite_Acces"), "Carte 10 séances");
  EXPECT_EQ(TexteDe("lblDroite_Validite"), TexteDe("lblValidite_3"));
  EXPECT_EQ(TexteDe("lblDroite_Restant"), "Séances restantes");
  EXPECT_EQ(TexteDe("lblDroite_Consomme"), "Séances consommées");
  EXPECT_EQ(TexteDe("lblSeanceRestante"), "007");
  EXPECT_EQ(TexteDe("lblSeanceConsommee"), "003");
  EXPECT_FALSE(Visible("blocTemps_Restant"));
  EXPECT_TRUE(Visible("btnDroite_Fermer"));
  // While a detail is open, its close key replaces both the exit key and the disconnect key.
  EXPECT_FALSE(Visible("btnSortie"));
  EXPECT_FALSE(Visible("btnDeconnexion"));

  // The time credit: both time blocks, no counter.
  Toucher("btnClick_5");
  EXPECT_EQ(TexteDe("lblDroite_Acces"), "Crédit 20 heures");
  EXPECT_EQ(TexteDe("lblDroite_Restant"), "Temps restant");
  EXPECT_EQ(TexteDe("lblDroite_Consomme"), "Temps consommé");
  // The three parts are joined without separators: 18, 30, 00 left and 1, 30, 00 used, which add
  // up to the 20 hours of the credit.
  EXPECT_EQ(TexteDe("lblHeures_Restant") + TexteDe("lblMinutes_Restant") + TexteDe("lblSecondes_Restant"), "183000");
  EXPECT_EQ(TexteDe("lblHeures_Consomme") + TexteDe("lblMinutes_Consomme") + TexteDe("lblSecondes_Consomme"), "13000");
  EXPECT_TRUE(Visible("blocTemps_Consomme"));
  // The counters were filled by the previous detail, so this also checks that switching lines
  // directly hides what the last one showed.
  EXPECT_FALSE(Visible("lblSeanceRestante"));

  // Unlimited: name and validity only.
  Toucher("btnClick_6");
  EXPECT_EQ(TexteDe("lblDroite_Validite"), "Illimité");
  EXPECT_FALSE(Visible("lblDroite_Restant"));
  EXPECT_FALSE(Visible("blocTemps_Restant"));
  EXPECT_FALSE(Visible("lblSeanceRestante"));

  // With a visit open today, closing the detail brings the presence block back along with its
  // keys.
  Toucher("btnDroite_Fermer");
  EXPECT_EQ(TexteDe("lblDroite_Validite"), "Temps de présence");
  EXPECT_EQ(TexteDe("lblHeures_Restant"), "1");
  EXPECT_FALSE(Visible("lblDroite_Acces"));
  EXPECT_TRUE(Visible("btnSortie"));
  EXPECT_TRUE(Visible("btnDeconnexion"));
  EXPECT_TRUE(Messages().empty());
}

// A member of the test's own: a time credit of 63 minutes with 55 seconds used leaves 3725
// seconds; a visit opened yesterday was never closed.
TEST_F(Entrylog, TempsRestantEtPassageDHierIgnore) {
  Base().Executer({
      "INSERT INTO CLIENTS (CLI_ID, CLI_TYPE, CLI_NOM, CLI_PRENOM, CLI_CREATION_IDCTR) "
      "VALUES (5801, 0, 'PETIT', 'Inès', 1001)",
      "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_IDCLI, ACT_IDART, ACT_NUMCONTRAT, ACT_DATE, ACT_DEBUT, ACT_FIN) "
      "VALUES (5803, 5801, 5701, 'CV005803', CURRENT_TIMESTAMP, CURRENT_DATE - 2, CURRENT_DATE + 30)",
      "INSERT INTO CLIENTS_ACTIVITE_CONFIGURATION (ACTC_ID, ACTC_IDACT, ACTC_ORDRE, ACTC_PASSAGE_ILLIMITE, "
      "ACTC_PASSAGE_NOMBRE, ACTC_PASSAGE_UNITE) VALUES (5804, 5803, 1, 0, 63, 1)",
      "INSERT INTO CLIENTS_CARTE (CCT_ID, CCT_IDCLI, CCT_IDCARTE, CCT_VALIDE, CCT_IDACT_2) "
      "VALUES (5802, 5801, 100020, -1, 5803)",
      "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_ENTREE, CPA_SORTIE) VALUES (5805, 5801, 5803, "
      "DATEADD(-1 DAY TO CURRENT_TIMESTAMP), DATEADD(55 SECOND TO DATEADD(-1 DAY TO CURRENT_TIMESTAMP)))",
      "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_ENTREE) "
      "VALUES (5806, 5801, CAST(CURRENT_DATE - 1 AS TIMESTAMP) + 0.75)",
  });
  Ouvrir();
  Carte(100020);
  ASSERT_EQ(TexteDe("lblClient"), "PETIT Inès");
  EXPECT_EQ(TexteDe("lblTemps_2"), "Temps restant: 01:02:05");
  for (const char* vide : {"1", "3", "4", "5", "6"}) {
    EXPECT_EQ(TexteDe(QString("lblNomAcces_") + vide), "") << vide;
    EXPECT_FALSE(Visible(QString("btnClick_") + vide)) << vide;
  }
  // Yesterday's open visit: no presence, no exit key.
  EXPECT_FALSE(Visible("pnlDroite"));
  EXPECT_FALSE(Visible("btnSortie"));
  // Zero stands for no open visit of today.
  EXPECT_EQ(fenetre_->Passage(), 0);

  Toucher("btnClick_2");
  EXPECT_EQ(TexteDe("lblHeures_Restant"), "1");
  EXPECT_EQ(TexteDe("lblMinutes_Restant"), "02");
  EXPECT_EQ(TexteDe("lblSecondes_Restant"), "05");
  // Zero hours show as a single 0, with the same padding rule as the remaining time.
  EXPECT_EQ(TexteDe("lblHeures_Consomme") + ":" + TexteDe("lblMinutes_Consomme") + ":" +
                TexteDe("lblSecondes_Consomme"),
            "0:00:55");
  Toucher("btnDroite_Fermer");
  EXPECT_FALSE(Visible("pnlDroite")) << "no presence block to come back to";
  EXPECT_TRUE(Visible("btnDeconnexion"));
  // Reading the card must leave yesterday's row as it was, still without an exit.
  EXPECT_EQ(Valeur("SELECT CAST(COUNT(*) AS VARCHAR(10)) FROM CLIENTS_PASSAGE WHERE CPA_ID = 5806 AND CPA_SORTIE IS NULL"),
            "1");
}

TEST_F(Entrylog, SortieFermeLePassageDuJourSeulement) {
  ThomasEntreIlYA(600);
  // This insert has to follow ThomasEntreIlYA, which deletes his visits without a right and would
  // take 5791 with them.
  Base().Executer({"INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_ENTREE) "
                   "VALUES (5791, 1003, DATEADD(-1 DAY TO CURRENT_TIMESTAMP))"});
  Ouvrir();
  Carte(CARTE_THOMAS);
  ASSERT_EQ(fenetre_->Passage(), PASSAGE_THOMAS);
  Toucher("btnSortie");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Votre sortie a bien été enregistrée."});
  EXPECT_NE(SortieThomas(), "<null>");
  EXPECT_EQ(SortieThomas(5791), "<null>") << "yesterday's visit is not the kiosk's to close";
  // The account stays, without the presence block.
  EXPECT_TRUE(Visible("pnlCompte"));
  EXPECT_FALSE(Visible("pnlDroite"));
  EXPECT_FALSE(Visible("btnSortie"));
  EXPECT_TRUE(Visible("btnDeconnexion"));
  EXPECT_EQ(TexteDe("lblNomAcces_1"), "Abonnement annuel");
  // Once the exit is recorded the window forgets the visit, so the presence cannot return on
  // closing a detail.
  EXPECT_EQ(fenetre_->Passage(), 0);
  // Removes the extra open visit so that it does not stay in the database after this test.
  Base().Executer({"DELETE FROM CLIENTS_PASSAGE WHERE CPA_ID = 5791"});
}

TEST_F(Entrylog, SortieSansBaseLeDitEtLaisseLePassageOuvert) {
  ThomasEntreIlYA(600);
  Ouvrir();
  Carte(CARTE_THOMAS);
  ASSERT_TRUE(Visible("btnSortie"));
  // The database stops only after the card was read, so the exit is the one operation that fails.
  // It is back before the checks because SortieThomas queries it too.
  Base().Arreter();
  Toucher("btnSortie");
  Base().Relancer();
  // The wording is left open: one message that is not empty is enough for the member, while the
  // log must name the handler that failed.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(Messages()[0].empty());
  EXPECT_NE(JournalKiosque().find("btnSortieClick: "), std::string::npos) << JournalKiosque();
  EXPECT_EQ(SortieThomas(), "<null>");
  EXPECT_TRUE(Visible("btnSortie")) << "the passage is still open";
  // The window keeps the visit's number after the failure, which is what lets the second touch
  // succeed without laying the card again.
  EXPECT_EQ(fenetre_->Passage(), PASSAGE_THOMAS);
  // Once the database is back, the same key records the exit.
  Toucher("btnSortie");
  EXPECT_NE(SortieThomas(), "<null>");
}

TEST_F(Entrylog, CarteInconnueOuPerdueMessageEtAccueil) {
  Ouvrir();
  for (const std::int64_t carte : {std::int64_t{100099}, std::int64_t{0x0A0012F3}}) {
    SCOPED_TRACE(carte);
    // The closer gathers texts for the whole test; without this the second card would be compared
    // with two messages.
    fermeMessages_->textes.clear();
    Carte(carte);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Aucun client associé à cette carte"});
    EXPECT_TRUE(Visible("pnlAccueil"));
    EXPECT_FALSE(Visible("pnlCompte"));
    // Zero means no card on display. Together with the cleared processing flag it shows that the
    // kiosk is ready for the next card, which the second pass then uses.
    EXPECT_EQ(fenetre_->CarteAffichee(), 0);
    EXPECT_FALSE(fenetre_->TraitementCarte());
  }
}

TEST_F(Entrylog, PersonnelQuitterPuisAutreCartePuisDeconnexion) {
  ThomasEntreIlYA(600);
  Ouvrir();
  Carte(CARTE_ACCUEIL);
  ASSERT_EQ(TexteDe("lblClient"), "ACCUEIL Camille");
  EXPECT_TRUE(Visible("btnQuitter"));
  EXPECT_FALSE(Visible("btnClick_1"));
  // Another card replaces it at once; the quit picture is staff's only.
  Carte(CARTE_THOMAS);
  EXPECT_EQ(TexteDe("lblClient"), "NGUYEN Thomas");
  EXPECT_FALSE(Visible("btnQuitter"));
  Toucher("btnClick_3");
  // The detail must be closed first, since the disconnect key is hidden while one is open.
  Toucher("btnDroite_Fermer");
  Toucher("btnDeconnexion");
  EXPECT_TRUE(Visible("pnlAccueil"));
  // The four dots are the text of the name label when nobody's account is shown; the lines are
  // emptied as well, so nothing of the last member remains behind the home screen.
  EXPECT_EQ(TexteDe("lblClient"), "....");
  EXPECT_EQ(TexteDe("lblNomAcces_1"), "");
  EXPECT_EQ(fenetre_->CarteAffichee(), 0);
  EXPECT_EQ(fenetre_->Passage(), 0);
  // Home again: the same card opens the account anew.
  Carte(CARTE_THOMAS);
  EXPECT_TRUE(Visible("pnlCompte"));
  EXPECT_EQ(TexteDe("lblNomAcces_3"), "Carte 10 séances");
  // A second way home besides the disconnect key.
  Toucher("btnRetour");
  EXPECT_TRUE(Visible("pnlAccueil"));
}

TEST_F(Entrylog, PhotoDuMembreSinonSilhouette) {
  Ouvrir();
  // The member with a photo comes first, so the second card also shows that her picture does not
  // linger on the next account.
  for (const auto& [carte, photo] : {std::pair{CARTE_LEA, true}, std::pair{CARTE_THOMAS, false}}) {
    SCOPED_TRACE(carte);
    Carte(carte);
    const QLabel* image = Objet<QLabel>("imgClient");
    ASSERT_FALSE(image->pixmap().isNull());
    // The silhouette is drawn at the label's own size, and the shown picture is converted to its
    // format, because QImage compares size and format as well as pixels. A difference therefore
    // means that a photo is shown.
    const QImage silhouette =
        accessview::ImagePictogramme(accessview::Pictogramme::SansPhoto, image->size()).toImage();
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(silhouette.format()) != silhouette, photo);
  }
}

TEST_F(Entrylog, CarteSurLeLecteurPcscVirtuel) {
  ThomasEntreIlYA(600);
  // The four bytes are the card number, highest first: 0x000186A4 is 65536 + 134 × 256 + 164 =
  // 100004.
  CarteVirtuelle carte({0x00, 0x01, 0x86, 0xA4});  // card 100004
  if (!carte.Poser()) {
    GTEST_SKIP() << "pcscd with the vsmartcard-vpcd driver does not listen on 127.0.0.1:"
                 << CarteVirtuelle::PORT_LECTEUR << " (scripts/pcscd-start starts it)";
  }
  // This test brings its own reader and leaves the polling timer running, so the card arrives
  // through the event loop; hence the wait of up to ten seconds where the other tests call Carte.
  Ouvrir(cardkiosk::LecteurPcsc("Virtual PCD"), /*avecMinuterie=*/true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return TexteDe("lblClient") == "NGUYEN Thomas"; }, 10000));
  EXPECT_EQ(fenetre_->CarteAffichee(), CARTE_THOMAS);
  EXPECT_EQ(TexteDe("lblTemps_3"), "Séances restantes: 7");
  EXPECT_TRUE(Messages().empty());
}

// A right with both time and sessions left: ACCES_RESTANT of this suite's database says so of
// every right (the club's procedure may; ours never does).
class EntrylogTempsEtSeances : public KiosqueAcces {
 public:
  // Runs once for this suite, on a database created here, so the altered procedure stays out of
  // the other suite's results. It ignores its parameters and returns the same row for each right:
  // 3725 seconds are 1:02:05 and 7322 are 2:02:02.
  static void SetUpTestSuite() {
    CreerBase({});
    Base().Executer({
        "ALTER PROCEDURE ACCES_RESTANT (IDACT BIGINT, IDART BIGINT, JOUR DATE) "
        "RETURNS (TEMPS_RESTANT INTEGER, TEMPS_CONSOMMATION INTEGER, SEANCE_RESTANTE INTEGER, "
        "NOMBRE_CONSOMMATION INTEGER) AS BEGIN TEMPS_RESTANT = 3725; TEMPS_CONSOMMATION = 7322; "
        "SEANCE_RESTANTE = 4; NOMBRE_CONSOMMATION = 12; SUSPEND; END"});
  }
};

TEST_F(EntrylogTempsEtSeances, SeancesSurLaLigneLesDeuxDansLeVolet) {
  Ouvrir();
  Carte(CARTE_THOMAS);
  EXPECT_EQ(TexteDe("lblTemps_1"), "Séances restantes: 4");
  Toucher("btnClick_1");
  EXPECT_EQ(TexteDe("lblDroite_Restant"), "Séances restantes");
  EXPECT_EQ(TexteDe("lblDroite_Consomme"), "Séances consommées");
  EXPECT_EQ(TexteDe("lblSeanceRestante"), "004");
  EXPECT_EQ(TexteDe("lblSeanceConsommee"), "012");
  EXPECT_TRUE(Visible("blocTemps_Restant"));
  EXPECT_EQ(TexteDe("lblHeures_Restant") + " " + TexteDe("lblMinutes_Restant") + " " + TexteDe("lblSecondes_Restant"),
            "1 02 05");
  EXPECT_EQ(TexteDe("lblHeures_Consomme") + " " + TexteDe("lblMinutes_Consomme") + " " +
                TexteDe("lblSecondes_Consomme"),
            "2 02 02");
}

}  // namespace
}  // namespace valdrix::test
