// crowdgate's start: the database link, the centre and station, the sensor; the staff dialog.

#include "crowdgate_fixture.hpp"

#include "base/system.hpp"
#include "cardkiosk/kiosk_data.hpp"

#include <QListWidget>

namespace valdrix::test {
namespace {

// Starts the window on several states of the configuration file and database, then checks what the
// start stored, logged or showed. The file is written before Ouvrir, since the start reads it and
// may write the sensor's number back. The sensor tests compare row counts taken before and after,
// so rows already present do not matter. A second fixture opens the staff dialog through the
// siConfiguration callback and counts the updates made to the sensor's table.
class DemarrageCrowdgate : public KiosqueGroupe {
 protected:
  std::int64_t Secteurs() const { return Nombre("SELECT COUNT(*) FROM SECTEUR"); }
  std::int64_t Capteurs() const {
    return Nombre("SELECT COUNT(*) FROM STATION_MATERIEL WHERE STM_IDMAT = 512");
  }
};

TEST_F(DemarrageCrowdgate, CentreHorsLimitesPrisDeLaBaseEtStationVerifiee) {
  // A number just below four digits, one just above, and no Centre line at all: the three starts
  // must end on centre 1001 without a message. Ouvrir makes a new message closer, so Messages()
  // starts empty on each turn.
  for (const char* centre : {"Centre=999\n", "Centre=10000\n", ""}) {
    EcrireConfiguration(centre);
    Ouvrir();
    EXPECT_EQ(fenetre_->Config().CodeCentre, 1001) << centre;
    EXPECT_TRUE(Messages().empty());
    const auto idStation = fenetre_->Config().idStation;
    ASSERT_GT(idStation, 0);
    auto sql = Base().Ouvrir();
    std::string nom;
    long long station = idStation;
    *sql << "SELECT UPPER(STA_NOM) FROM STATION WHERE STA_ID = :id", soci::into(nom), soci::use(station);
    EXPECT_EQ(nom, cardkiosk::NomStation(NomOrdinateur()));
    fenetre_->close();
  }
  // A name of 60 letters is put in capitals and cut to 50.
  EXPECT_EQ(cardkiosk::NomStation(std::string(60, 'a')), std::string(50, 'A'));
}

TEST_F(DemarrageCrowdgate, BaseInjoignableMessageEtAccueilSansHorloge) {
  EcrireConfiguration("");
  // Replaces the file just written: this one names a database path that does not exist, so the
  // start has a server to try and fails on opening.
  dossier_->Ecrire("brenkKR4.conf", "[Serveur0]\nIPServeur=127.0.0.1\nAlias=/nulle/part.fdb\n");
  Ouvrir();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].startsWith("Impossible d'ouvrir la base de données.\n\n"))
      << Messages()[0].toStdString();
  // Longer than the fixed sentence, so the cause of the failure must follow it.
  EXPECT_GT(Messages()[0].size(), QString("Impossible d'ouvrir la base de données.\n\n").size());
  EXPECT_TRUE(Visible("pnlAccueil"));
  EXPECT_TRUE(TexteDe("lblHeure").isEmpty());
  EXPECT_NE(JournalKiosque().find("ConnecterBase: "), std::string::npos);

  // A card then fails on the database, with its message.
  Carte(CARTE_LEA);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_FALSE(Messages()[1].isEmpty());
}

TEST_F(DemarrageCrowdgate, SansFichierLeDefautEstJournalise) {
  std::filesystem::remove(dossier_->Chemin() / "brenkKR4.conf");
  Ouvrir();
  // 127.0.0.1 and KR4_GESTION, which this server does not know.
  ASSERT_EQ(Messages().size(), 1u);
  const std::string journal = JournalKiosque();
  EXPECT_NE(journal.find("Le fichier de configuration est introuvable"), std::string::npos) << journal;
  EXPECT_NE(journal.find("LireFichierConfig: "), std::string::npos) << journal;
}

TEST_F(DemarrageCrowdgate, CapteurCreeUneFoisPuisRelu) {
  const auto secteurs = Secteurs();
  const auto capteurs = Capteurs();
  Ouvrir();
  const auto& c = fenetre_->Config();
  ASSERT_GT(c.idCapteur, 0);
  // Two new sectors for one new sensor: one for entries, one for exits.
  EXPECT_EQ(Secteurs(), secteurs + 2);
  EXPECT_EQ(Capteurs(), capteurs + 1);
  // All the columns are tested in one WHERE clause, so the count is 1 only if the same row holds
  // every expected value, including the links to this station and to both sectors.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM STATION_MATERIEL WHERE STM_ID = " + std::to_string(c.idCapteur) +
                   " AND STM_IDMAT = 512 AND STM_LIBELLE = 'PASSAGE GROUPE' AND STM_TYPE_PORT = 0 "
                   "AND STM_IDLECTEUR = 1 AND STM_TEMPS_GACHE = 1 AND STM_VERIFIER_ACCES = -1 AND "
                   "STM_IDCTPA = 1001 AND STM_CREATION_IDCTR = 1001 AND STM_IDSTA = " +
                   std::to_string(c.idStation) + " AND STM_IDCSEC_ENTREE = " +
                   std::to_string(c.idSecteurEntree) + " AND STM_IDCSEC_SORTIE = " +
                   std::to_string(c.idSecteurSortie)),
            1);
  // Each number is paired with its own label: if entry and exit were swapped, the count would be 0
  // and not 2.
  EXPECT_EQ(Nombre("SELECT COUNT(*) FROM SECTEUR WHERE (SECT_ID = " + std::to_string(c.idSecteurEntree) +
                   " AND SECT_LIBELLE = 'ENTREE GROUPE') OR (SECT_ID = " +
                   std::to_string(c.idSecteurSortie) + " AND SECT_LIBELLE = 'SORTIE GROUPE')"),
            2);
  EXPECT_NE(Configuration().find("[PassageGroupe]\nCapteur=" + std::to_string(c.idCapteur) + "\n"),
            std::string::npos)
      << Configuration();
  // Copied, because the next Ouvrir destroys the window this configuration was read from.
  const auto capteur = c.idCapteur;
  fenetre_->close();

  // The next start finds it in the file and in the database.
  Ouvrir();
  EXPECT_EQ(fenetre_->Config().idCapteur, capteur);
  EXPECT_EQ(Capteurs(), capteurs + 1);
  EXPECT_EQ(Secteurs(), secteurs + 2);
}

TEST_F(DemarrageCrowdgate, CapteurConfigureDisparuEstRecree) {
  // A sensor number that the database does not hold: the start must create a sensor and put its
  // number in the file in place of this one.
  EcrireConfiguration("Centre=1001\n", "[PassageGroupe]\nCapteur=987654321\n");
  const auto secteurs = Secteurs();
  Ouvrir();
  const auto capteur = fenetre_->Config().idCapteur;
  EXPECT_GT(capteur, 0);
  EXPECT_NE(capteur, 987654321);
  EXPECT_EQ(Secteurs(), secteurs + 2);
  EXPECT_NE(Configuration().find("Capteur=" + std::to_string(capteur)), std::string::npos);
  EXPECT_EQ(Configuration().find("987654321"), std::string::npos);
}

// Counts writes to the sensor's table from inside the database: a trigger advances a sequence on
// each updated row. Inserts do not count, so creating the sensor at start leaves the figure at 0.
// A sequence is outside transaction control, so even an update that was rolled back would show.
class DialogueSecteurs : public KiosqueGroupe {
 protected:
  void SetUp() override {
    KiosqueGroupe::SetUp();
    Base().Executer({"CREATE SEQUENCE TEST_MAJ_CAPTEUR",
                     "CREATE TRIGGER T_MAJ_CAPTEUR FOR STATION_MATERIEL AFTER UPDATE AS "
                     "DECLARE X BIGINT; BEGIN X = NEXT VALUE FOR TEST_MAJ_CAPTEUR; END"});
  }
  void TearDown() override {
    KiosqueGroupe::TearDown();
    // The trigger goes first, since the sequence cannot be dropped while the trigger depends on
    // it. The base TearDown has already closed the window.
    Base().Executer({"DROP TRIGGER T_MAJ_CAPTEUR", "DROP SEQUENCE TEST_MAJ_CAPTEUR"});
  }
  std::int64_t Ecritures() const {
    // A step of 0 reads the sequence without advancing it; RDB$DATABASE has a single row, so the
    // query gives one value.
    return Nombre("SELECT GEN_ID(TEST_MAJ_CAPTEUR, 0) FROM RDB$DATABASE");
  }
  static void Choisir(groupgate::TfrmConfiguration* d, const char* liste, const char* secteur) {
    auto* l = d->findChild<QListWidget*>(liste);
    const auto trouves = l->findItems(secteur, Qt::MatchExactly);
    // Guards the access to trouves[0] below. A failure here leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(trouves.size(), 1) << secteur;
    l->setCurrentItem(trouves[0]);
  }
  static void Bouton(groupgate::TfrmConfiguration* d, const char* nom) {
    d->findChild<QPushButton*>(nom)->click();
  }
};

TEST_F(DialogueSecteurs, PersonnelSeulementEtQuitter) {
  Ouvrir();
  Carte(CARTE_LEA);
  EXPECT_FALSE(Visible("btnConfig"));
  Carte(CARTE_ACCUEIL);
  EXPECT_EQ(TexteDe("lblClient_Valeur"), "ACCUEIL Camille");
  EXPECT_TRUE(Visible("btnConfig"));
  EXPECT_TRUE(Visible("btnQuitter"));
  // The member's card replaces the staff account directly, with no return to the home panel
  // between them.
  Carte(CARTE_LEA);
  EXPECT_FALSE(Visible("btnConfig")) << "hidden again for the next member";
  Carte(CARTE_ACCUEIL);
  Toucher("btnQuitter");
  EXPECT_FALSE(fenetre_->isVisible());
}

TEST_F(DialogueSecteurs, MemeSecteurRefuseInchangeNEcritRienSinonModifie) {
  Ouvrir();
  const auto& c = fenetre_->Config();
  Carte(CARTE_ACCUEIL);

  // Opened on the sensor's own sectors; the same one twice is refused and the dialog stays.
  bool resteOuvert = false;
  QString entreeInitiale;
  // Runs while Toucher("btnConfig") is still waiting on the modal dialog, so the locals captured
  // by reference are alive and are filled in when Toucher returns.
  fermeMessages_->siConfiguration = [&](groupgate::TfrmConfiguration* d) {
    entreeInitiale = d->findChild<QListWidget*>("lstEntree")->currentItem()->text();
    Choisir(d, "lstEntree", "ACCUEIL");
    Choisir(d, "lstSortie", "ACCUEIL");
    Bouton(d, "btnOk");
    // Read after the refusal message has been closed by the fixture's timer, and before the dialog
    // is cancelled.
    resteOuvert = d->isVisible();
    // The callback has to close the dialog itself, otherwise the touch on btnConfig would not
    // return.
    Bouton(d, "btnAnnuler");
  };
  Toucher("btnConfig");
  EXPECT_EQ(entreeInitiale, "ENTREE GROUPE");
  EXPECT_TRUE(resteOuvert);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Vous devez sélectionner des secteurs différents");
  EXPECT_EQ(Ecritures(), 0);

  fermeMessages_->siConfiguration = [&](groupgate::TfrmConfiguration* d) { Bouton(d, "btnOk"); };
  Toucher("btnConfig");
  EXPECT_EQ(Ecritures(), 0) << "unchanged sectors are not written";

  fermeMessages_->siConfiguration = [&](groupgate::TfrmConfiguration* d) {
    Choisir(d, "lstEntree", "ACCUEIL");
    Choisir(d, "lstSortie", "PLATEAU");
    Bouton(d, "btnOk");
  };
  Toucher("btnConfig");
  // The count runs from the start of the test: 0 after the refusal, 0 after the unchanged OK, and
  // 1 now.
  EXPECT_EQ(Ecritures(), 1);
  // Packs both sectors into one number, 57415742 here; the same two in the wrong order would give
  // 57425741.
  EXPECT_EQ(Nombre("SELECT STM_IDCSEC_ENTREE * 10000 + STM_IDCSEC_SORTIE FROM STATION_MATERIEL "
                   "WHERE STM_ID = " + std::to_string(c.idCapteur)),
            5741 * 10000 + 5742);
  EXPECT_NE(Configuration().find("Capteur=" + std::to_string(c.idCapteur)), std::string::npos);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace valdrix::test
