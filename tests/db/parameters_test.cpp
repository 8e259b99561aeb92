/*
 * Runs the start-up load of TParametresBase against a test database and checks what it leaves
 * behind. A test writes its rows, sets choices such as a forced centre in ConfigInterface, then
 * calls InitialiserParametre under a chosen machine name and address. The results are read from
 * the returned reason, the error log and the global configuration, centre list and device list.
 * These globals outlive the object that filled them, so a test that starts several times has to
 * mind what the previous start left. The last two tests use the demo data and the real identity of
 * the machine.
 */
#include "db/parameters.hpp"

#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/hardware.hpp"
#include "host/server.hpp"
#include "host/unavailable.hpp"
#include "support/database_fixture.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace valdrix {
namespace {

using test::SuiteBase;
using test::SuiteSchema;

// Reads bytes unchanged, as images and PDFs need. A missing file gives an empty string, on which
// the substr(1, 3) used below for the PNG check throws and fails the test.
std::string Lire(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both callbacks hold their own copy of the text, so they stay valid after the arguments are gone.
IdentiteMachine Machine(std::string nom, std::string adresse) {
  return {[nom] { return nom; }, [adresse] { return adresse; }};
}

// A schema without the demo: each test writes the rows it is about.
class Demarrage : public SuiteSchema {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    // Link rows go before the devices and stations they name, and stations before centres, so no
    // delete leaves a row pointing at nothing.
    Base().Executer({"DELETE FROM STATION_MATERIEL", "DELETE FROM MATERIEL", "DELETE FROM STATION",
                     "DELETE FROM SERVEUR_WEB", "DELETE FROM VALDRIX",
                     "DELETE FROM CENTRE_COMPTABILITE", "DELETE FROM CENTRE",
                     "DELETE FROM VALEUR_PAR_DEFAUT", "DELETE FROM T_PLANNING_TV"});
    dm_ = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), {}});
  }
  void TearDown() override {
    // The fixture lets go of its interface while the database is still up, then clears the global
    // definition so that the next test does not inherit it.
    dm_.reset();
    DefinirDefinitionBrenk(nullptr);
    SuiteBase::TearDown();
  }

  // Centres 5 and 9; the machine POSTE-TEST is a station of both, but only 9 has a web server.
  void DeuxCentres() {
    // Centre 2 has CTR_GENERATOR 1 and so stays out of the list. Row 30 of VALDRIX has no address,
    // which makes it the fallback for a machine that matches no other row. Among the defaults, a
    // count of 1 means the choice is unique, as for the payment mode, and a count of 2 that it is
    // not, as for the category.
    Base().Executer({
        "INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (5, 3, 'Zénith')",
        "INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (9, 3, 'Azur')",
        "INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (2, 1, 'Siège')",
        "INSERT INTO STATION (STA_ID, STA_IDCTR, STA_NOM) VALUES (51, 5, 'POSTE-TEST')",
        "INSERT INTO STATION (STA_ID, STA_IDCTR, STA_NOM) VALUES (91, 9, 'POSTE-TEST')",
        "INSERT INTO SERVEUR_WEB (SWEB_ID, SWEB_CREATION_IDCTR) VALUES (99, 9)",
        "INSERT INTO VALDRIX (VLDR_ID, VLDR_PORT, VLDR_PORT_2, VLDR_LIGNE) VALUES (30, 8090, 8091, 25)",
        "INSERT INTO VALEUR_PAR_DEFAUT (MOD_ID, MOD_LIBELLE, MOD_TYPE, MOD_COMPTE, DEV_ID, "
        "DEV_IDNUM, DEV_COMPTE, TVA_ID, TVA_LIBELLE, TVA_TAUX, TVA_COMPTE, CAP_ID, CAP_LIBELLE, "
        "CAP_COMPTE, CAP_TRANSFERT) VALUES (1, 'Espèces', 1, 1, 'EUR', 2, 1, 3, 'TVA 5,5 %', "
        "5.5, 1, 4, 'Boissons', 2, -1)",
    });
  }

  // The TParametresBase lives only for this call; what it loaded is then read from the globals.
  ResultatParametres Demarrer(IdentiteMachine machine = Machine("POSTE-TEST", "192.168.1.10")) {
    TParametresBase parametres(dm_, std::move(machine));
    return parametres.InitialiserParametre();
  }

  // Declared before dm_, which is built on it, so that it is destroyed after it.
  boost::asio::io_context coeur_;
  std::shared_ptr<TdmInterface> dm_;
};

// Centres 5 and 9 both have a station named POSTE-TEST. Only 9 has a SERVEUR_WEB row, so station
// 91 is chosen and 51 passed over.
TEST_F(Demarrage, TheCentreIsTheFirstWhoseStationIsThisMachineWithAWebServer) {
  DeuxCentres();
  const auto r = Demarrer();
  ASSERT_TRUE(r.bSucces) << r.sRaison << JournalErreurs();
  const TEnr_Interface& c = ConfigInterface();
  EXPECT_EQ(c.iCodeCentre, 9);
  EXPECT_EQ(c.idStation, 91);
  EXPECT_EQ(c.sNomStation, "POSTE-TEST");
  EXPECT_EQ(c.idServeur, 30);
  EXPECT_EQ(c.iPort, 8090);
  EXPECT_EQ(c.iPort2, 8091);
  EXPECT_EQ(c.iNombreLigne, 25);
  // The list: every centre of CTR_GENERATOR above 2, by name, with the shared defaults.
  ASSERT_EQ(ListeCentre().size(), 2u);
  EXPECT_EQ(ListeCentre()[0].CodeCentre, 9);
  EXPECT_EQ(ListeCentre()[1].CodeCentre, 5);
  for (const TEnr_Centre& centre : ListeCentre()) {
    EXPECT_EQ(centre.Defaut_Mode_Libelle, "Espèces");
    EXPECT_TRUE(centre.Defaut_Mode_Unique);
    EXPECT_EQ(centre.Defaut_Devise, "EUR");
    EXPECT_EQ(centre.Defaut_Devise_ID, 2);
    // The rate is compared in ten-thousandths: 5.5 is 55000.
    EXPECT_EQ(centre.Defaut_TVA_Taux, Montant::DepuisDixMilliemes(55000));
    EXPECT_FALSE(centre.Defaut_Categorie_Unique);
    EXPECT_TRUE(centre.Defaut_Categorie_Transfert);
  }
  // The connection is closed again even after a successful start.
  EXPECT_FALSE(dm_->EstConnectee());
}

// The machine does have stations in centres 5 and 9, but forcing 1500 rules them out: there is no
// fallback to another centre. The forced code is still written to iCodeCentre although the start
// fails.
TEST_F(Demarrage, AForcedCentreNeedsAStationOfThisMachine) {
  DeuxCentres();
  Base().Executer({"INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (1500, 3, 'Forcé')",
                   "INSERT INTO STATION (STA_ID, STA_IDCTR, STA_NOM) VALUES (150, 1500, 'AUTRE-PC')"});
  ConfigInterface().iCodeCentreForce = 1500;
  const auto r = Demarrer();
  EXPECT_FALSE(r.bSucces);
  EXPECT_EQ(r.sRaison, "Initialisation: aucune station trouvée");
  EXPECT_NE(JournalErreurs().find("InitialiserParametre: Station non trouvée"), std::string::npos);
  EXPECT_EQ(ConfigInterface().iCodeCentre, 1500);
}

// Centre 1500 has CTR_GENERATOR 1 and no SERVEUR_WEB row, either of which would exclude it from
// the normal search. Being forced, it is accepted and put ahead of the centres sorted by name.
TEST_F(Demarrage, AForcedCentreComesFirstAndNeedsNoWebServer) {
  DeuxCentres();
  Base().Executer({"INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (1500, 1, 'Forcé')",
                   "INSERT INTO STATION (STA_ID, STA_IDCTR, STA_NOM) VALUES (150, 1500, 'POSTE-TEST')"});
  ConfigInterface().iCodeCentreForce = 1500;
  const auto r = Demarrer();
  ASSERT_TRUE(r.bSucces) << r.sRaison << JournalErreurs();
  EXPECT_EQ(ConfigInterface().iCodeCentre, 1500);
  EXPECT_EQ(ConfigInterface().idStation, 150);
  ASSERT_EQ(ListeCentre().size(), 3u);
  EXPECT_EQ(ListeCentre()[0].CodeCentre, 1500);
  EXPECT_EQ(ListeCentre()[1].Nom, "Azur");
  EXPECT_EQ(ListeCentre()[2].Nom, "Zénith");
  // The shared defaults are given to the forced centre too.
  EXPECT_EQ(ListeCentre()[2].Defaut_Mode, ListeCentre()[0].Defaut_Mode);
}

// A missing centre does not end the search at once: both failures are logged, and the returned
// reason is that of the later one.
TEST_F(Demarrage, WithoutCentreOrStationTheStartFailsWithTheStationReason) {
  const auto r = Demarrer();
  EXPECT_FALSE(r.bSucces);
  EXPECT_EQ(r.sRaison, "Initialisation: aucune station trouvée");
  const std::string journal = JournalErreurs();
  EXPECT_NE(journal.find("InitialiserParametre: centre non trouvé"), std::string::npos);
  EXPECT_NE(journal.find("InitialiserParametre: Station non trouvée"), std::string::npos);
}

TEST_F(Demarrage, TheServerRowIsFoundByAddressOrNameElseTheRowWithoutAddress) {
  DeuxCentres();
  // Row 41 holds only spaces, which counts as no address. Row 30 has none either and is deleted,
  // so that 41 is the only possible fallback.
  Base().Executer({"INSERT INTO VALDRIX (VLDR_ID, VLDR_ADRESSE, VLDR_PORT) VALUES "
                   "(40, '192.168.1.10;ACCUEIL-PC', 8101)",
                   "INSERT INTO VALDRIX (VLDR_ID, VLDR_ADRESSE, VLDR_PORT) VALUES (41, '  ', 8102)",
                   "DELETE FROM VALDRIX WHERE VLDR_ID = 30"});
  struct Cas {
    const char* nom;
    const char* adresse;
    std::int64_t ligne;
  };
  const Cas cas[] = {
      {"POSTE-TEST", "192.168.1.10", 40},
      {"accueil-pc", "10.0.0.1", 40},      // the name, upper-cased
      {"POSTE-TEST", "192.168.1.1", 40},   // a part of the text is enough
      {"POSTE-TEST", "10.0.0.2", 41},      // no match: the row without address
  };
  for (const Cas& c : cas) {
    // The centre list is global and still holds the previous case's centres.
    ListeCentre().clear();
    // The stations take the name under test, otherwise the start would fail on the station before
    // it looked for the server row.
    Base().Executer({"UPDATE STATION SET STA_NOM = '" + std::string(c.nom) + "'"});
    const auto r = Demarrer(Machine(c.nom, c.adresse));
    ASSERT_TRUE(r.bSucces) << c.nom << " " << c.adresse << ": " << r.sRaison << JournalErreurs();
    EXPECT_EQ(ConfigInterface().idServeur, c.ligne) << c.nom << " " << c.adresse;
  }
}

TEST_F(Demarrage, StationAndServerRowIgnoreTheCaseOfTheHostName) {
  DeuxCentres();  // stations stored as 'POSTE-TEST', in capitals
  // Row 40 is the only server row left and its address is not the one used below, so idServeur can
  // be 40 only through a name match. Without the delete, row 30 would be there as a fallback and
  // hide a failed comparison.
  Base().Executer({"INSERT INTO CENTRE (CTR_ID, CTR_GENERATOR, CTR_NOM) VALUES (1500, 1, 'Forcé')",
                   "INSERT INTO STATION (STA_ID, STA_IDCTR, STA_NOM) VALUES (150, 1500, 'Poste-Test')",
                   "INSERT INTO VALDRIX (VLDR_ID, VLDR_ADRESSE, VLDR_PORT) VALUES "
                   "(40, '192.168.1.10;Poste-Test', 8101)",
                   "DELETE FROM VALDRIX WHERE VLDR_ID = 30"});
  struct Cas {
    const char* nom;
    int centreForce;
    std::int64_t station;
  };
  // A forced centre of -1 means none. The cases cover both directions: a lower-case host against a
  // stored name in capitals, and a host in capitals against a stored 'Poste-Test'.
  const Cas cas[] = {
      {"poste-test", -1, 91},
      {"Poste-Test", -1, 91},
      {"POSTE-TEST", -1, 91},
      {"poste-test", 5, 51},      // a forced centre, same rule
      {"POSTE-TEST", 1500, 150},  // stored in mixed case
  };
  for (const Cas& c : cas) {
    ListeCentre().clear();
    ConfigInterface().iCodeCentreForce = c.centreForce;
    const auto r = Demarrer(Machine(c.nom, "10.0.0.9"));
    ASSERT_TRUE(r.bSucces) << c.nom << ": " << r.sRaison << JournalErreurs();
    EXPECT_EQ(ConfigInterface().idStation, c.station) << c.nom << " " << c.centreForce;
    EXPECT_EQ(ConfigInterface().idServeur, 40) << c.nom << " " << c.centreForce;
  }
}

// idValdrix overrides the search by address: row 31 carries this machine's address, yet 30 is used
// as long as it is the one named.
TEST_F(Demarrage, TheRowNamedByTheConfigurationIsTheOnlyOneTried) {
  DeuxCentres();
  Base().Executer({"INSERT INTO VALDRIX (VLDR_ID, VLDR_ADRESSE, VLDR_PORT, VLDR_INT_SECURITE, "
                  "VLDR_PLG_ANNULER, VLDR_BOR_LANCEMENT_AUTO, VLDR_PLG_DELAI_GENERAL) VALUES "
                  "(31, '192.168.1.10', 8200, 'SITE-31', -1, -1, 12)"});
  ConfigInterface().idValdrix = 30;
  // A leftover value. Row 30 is inserted without a palette, and the start must replace the old
  // text with pink instead of keeping it.
  ConfigInterface().ServeurWeb_PaletteAccent = "autre";
  ASSERT_TRUE(Demarrer().bSucces);
  EXPECT_EQ(ConfigInterface().idServeur, 30);
  EXPECT_EQ(ConfigInterface().ServeurWeb_PaletteAccent, "pink");

  ConfigInterface().idValdrix = 31;
  ASSERT_TRUE(Demarrer().bSucces);
  EXPECT_EQ(ConfigInterface().iPort, 8200);
  EXPECT_EQ(ConfigInterface().InterfaceWeb_IdSite, "SITE-31");
  // Flags are stored as -1 for true; the one left out of the insert, Planning_Attente, reads as
  // false.
  EXPECT_TRUE(ConfigInterface().Planning_Annulation);
  EXPECT_TRUE(ConfigInterface().Borne_LancementAutomatique);
  EXPECT_FALSE(ConfigInterface().Planning_Attente);
  EXPECT_EQ(ConfigInterface().Planning_Delai_General, 12);

  // Row 77 does not exist. Neither 31, which matches the address, nor 30, which has none, is taken
  // instead, and idServeur goes back to -1 rather than keeping the 31 of the previous start.
  ConfigInterface().idValdrix = 77;
  const auto r = Demarrer();
  EXPECT_FALSE(r.bSucces);
  EXPECT_EQ(r.sRaison, "Initialisation: Aucune configuration trouvée");
  EXPECT_EQ(ConfigInterface().idServeur, -1);
  EXPECT_NE(JournalErreurs().find("InitialiserParametre: configuration non trouvée"),
            std::string::npos);
}

TEST_F(Demarrage, ACentreWithoutAccountingRowGetsTheUsualNumbering) {
  DeuxCentres();
  // Only centre 9 gets an accounting row. Centre 5, second in the list by name, must then show the
  // built-in format 411 and size 10.
  Base().Executer({"INSERT INTO CENTRE_COMPTABILITE (CCOM_ID, CCOM_IDCTR, CCOM_CLIENT_NUMERO, "
                  "CCOM_CLIENT_NUMERO_TAILLE) VALUES (1, 9, 'C9', 7)"});
  ASSERT_TRUE(Demarrer().bSucces);
  ASSERT_EQ(ListeCentre().size(), 2u);
  EXPECT_EQ(ListeCentre()[0].CPT_Format, "C9");
  EXPECT_EQ(ListeCentre()[0].CPT_Taille, 7);
  EXPECT_EQ(ListeCentre()[1].CPT_Format, "411");
  EXPECT_EQ(ListeCentre()[1].CPT_Taille, 10);
}

// Of the four links, two reach the list. Link 12 is dropped although it belongs to station 91, its
// device being of category 1024, and link 13 belongs to station 51 of the other centre.
TEST_F(Demarrage, TheStationDevicesAreReadWithTheirSequencesDecoded) {
  DeuxCentres();
  Base().Executer({
      "INSERT INTO MATERIEL (MAT_ID, MAT_LIBELLE, MAT_CATEGORIE, MAT_SER_VITESSE, MAT_SER_RTS, "
      "MAT_SEQ_INIT, MAT_SEQ_LF, MAT_SEQ_TAILLE) VALUES (1, 'Ticket', 1, 19200, -1, '$1B$40', "
      "'A$0DB', 0)",
      "INSERT INTO MATERIEL (MAT_ID, MAT_LIBELLE, MAT_CATEGORIE, MAT_SEQ_TAILLE) VALUES "
      "(2, 'Afficheur', 4096, 48)",
      "INSERT INTO MATERIEL (MAT_ID, MAT_LIBELLE, MAT_CATEGORIE) VALUES (3, 'Écran', 1024)",
      "INSERT INTO STATION_MATERIEL (STM_ID, STM_IDSTA, STM_IDMAT, STM_NUMPORT, STM_TYPE_PORT) "
      "VALUES (10, 91, 1, '3', 0)",
      "INSERT INTO STATION_MATERIEL (STM_ID, STM_IDSTA, STM_IDMAT, STM_NUMPORT, STM_TYPE_PORT) "
      "VALUES (11, 91, 2, 'USB', 2)",
      "INSERT INTO STATION_MATERIEL (STM_ID, STM_IDSTA, STM_IDMAT, STM_NUMPORT) VALUES (12, 91, 3, '4')",
      "INSERT INTO STATION_MATERIEL (STM_ID, STM_IDSTA, STM_IDMAT, STM_NUMPORT) VALUES (13, 51, 1, '5')",
  });
  ASSERT_TRUE(Demarrer().bSucces);
  const auto& liste = ListeMateriel();
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0].idSTM, 10);
  EXPECT_EQ(liste[0].sNomMateriel, "Ticket");
  EXPECT_EQ(liste[0].iNumeroPort, 3);
  EXPECT_EQ(liste[0].Vitesse, 19200);
  EXPECT_TRUE(liste[0].RTS);
  EXPECT_FALSE(liste[0].DTR);
  // '$' introduces one byte as exactly two hexadecimal digits, so '$1B$40' becomes two bytes.
  EXPECT_EQ(liste[0].Seq_Init, std::string("\x1B\x40", 2));
  // In 'A$0DB' the B is a plain letter after the byte 0D. The literal is split for the same
  // reason: C++ would read \x0DB as a single escape.
  EXPECT_EQ(liste[0].Seq_LF, std::string("A\x0D" "B", 3));
  // A stored size of 0 is replaced by 42, while the 48 of the second device is kept.
  EXPECT_EQ(liste[0].Seq_Taille, 42);
  EXPECT_EQ(liste[0].hHandle, -1);
  EXPECT_EQ(liste[1].iTypeMateriel, 4096);
  // The port text 'USB' is not a number and gives -1.
  EXPECT_EQ(liste[1].iNumeroPort, -1);
  EXPECT_EQ(liste[1].iTypePort, 2);
  EXPECT_EQ(liste[1].Seq_Taille, 48);
}

// The names contain quotes and SQL fragments and must be compared as plain text. If the first were
// read as SQL, its OR would match the stations and the start would find one; as text it equals no
// station name.
TEST_F(Demarrage, OutsideTextsNeverBecomeSql) {
  DeuxCentres();
  const char* noms[] = {"X' OR '1'='1", "POSTE-TEST') OR (1=1", "'; DELETE FROM CENTRE; --"};
  for (const char* nom : noms) {
    const auto r = Demarrer(Machine(nom, "' OR ''='"));
    EXPECT_FALSE(r.bSucces) << nom;
    EXPECT_EQ(r.sRaison, "Initialisation: aucune station trouvée") << nom;
  }
  int centres = 0;
  auto sql = Base().Ouvrir();
  *sql << "SELECT COUNT(*) FROM CENTRE", soci::into(centres);
  FermerSession(std::move(sql));
  // Centres 5, 9 and 2 are still there, so the DELETE in the third name was not run.
  EXPECT_EQ(centres, 3);
  // 'Station non trouvée' is the expected entry. One with '(Station)' must not appear.
  EXPECT_EQ(JournalErreurs().find("InitialiserParametre (Station)"), std::string::npos);
}

TEST_F(Demarrage, AStoppedDatabaseGivesTheReasonAndTheServerStaysStopped) {
  DeuxCentres();
  Base().Arreter();
  auto parametres = std::make_unique<TParametresBase>(dm_, Machine("POSTE-TEST", "192.168.1.10"));
  const auto r = parametres->InitialiserParametre();
  EXPECT_FALSE(r.bSucces);
  EXPECT_EQ(r.sRaison, "Impossible de se connecter au serveur.");
  EXPECT_NE(JournalErreurs().find("ConnecterBase: "), std::string::npos);

  HttpIndisponible http;
  auto evenements = EvenementsDe(dm_);
  // The server receives bare pointers. The three objects are declared before it and are therefore
  // destroyed after it.
  DependancesServeur d;
  d.parametres = parametres.get();
  d.http = &http;
  d.evenements = evenements.get();
  TServeurValdrix serveur(coeur_, d);
  serveur.DemarrerInterface(true);
  EXPECT_FALSE(serveur.EstDemarre());
  // The request to start remains recorded although the server is not running.
  EXPECT_TRUE(serveur.Etat().bDemarrer);
  Base().Relancer();

  // Started again once the database is back.
  EXPECT_TRUE(parametres->InitialiserParametre().bSucces);
}

TEST_F(Demarrage, AFailureWhileLoadingStopsTheStartWithItsMessage) {
  DeuxCentres();
  // A working folder that cannot be made: TEMP names a file.
  const auto fichier = Temp() / "pas-un-dossier";
  // The temporary stream closes at the end of the statement, so the file exists before TEMP points
  // to it. No folder can be created beneath a regular file.
  std::ofstream(fichier) << "x";
  ::setenv("TEMP", fichier.c_str(), 1);
  const auto r = Demarrer();
  EXPECT_FALSE(r.bSucces);
  // rfind from position 0 tests the beginning of the text only. What follows the prefix is left
  // open.
  EXPECT_EQ(r.sRaison.rfind("InitialiserParametre: ", 0), 0u) << r.sRaison;
  // The connection is closed on this failure path as well.
  EXPECT_FALSE(dm_->EstConnectee());
}

// The demo club on this machine, as scripts/db-create makes it.
class DemarrageDemo : public SuiteBase {
 protected:
  void TearDown() override {
    // The interface is a local of each test and is already gone here; only the global definition
    // remains to be cleared.
    DefinirDefinitionBrenk(nullptr);
    SuiteBase::TearDown();
  }
  boost::asio::io_context coeur_;
};

TEST_F(DemarrageDemo, TheDemoClubStartsOnThisMachine) {
  // A row left waiting, which the start must remove: the table is counted at the end of the test.
  Base().Executer({"INSERT INTO T_PLANNING_TV (TPTV_TYPE, TPTV_IDPDEC) VALUES (1, 7)"});
  auto dm = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), {}});
  // No identity is passed, so the name and address are those of the machine running the test.
  TParametresBase parametres(dm);
  const auto r = parametres.InitialiserParametre();
  ASSERT_TRUE(r.bSucces) << r.sRaison << JournalErreurs();

  const TEnr_Interface& c = ConfigInterface();
  EXPECT_EQ(c.iCodeCentre, 1001);
  EXPECT_EQ(c.idStation, 10);
  EXPECT_EQ(c.idServeur, 30);
  EXPECT_EQ(c.iPort, 8083);
  EXPECT_EQ(c.sVersionBase, "4.0.0.0");
  EXPECT_EQ(c.InterfaceWeb_IdSite, "OXYGENE-DEMO");
  EXPECT_TRUE(c.Planning_ConfirmationNouvelle);
  EXPECT_FALSE(c.Planning_ConfirmationActive);
  EXPECT_EQ(c.Planning_Delai_Inactif, 60);

  // The working folder, with the built-in files and the first centre's logo.
  const std::filesystem::path travail = c.sCheminTemporaire;
  // The empty last part gives the expected path a trailing separator; without it the two paths
  // would compare as different.
  EXPECT_EQ(travail, Temp() / "brenk30" / "");
  // A PNG begins with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(Lire(travail / "user-avatar.png").substr(1, 3), "PNG");
  EXPECT_EQ(Lire(travail / "no_data.pdf").substr(0, 5), "%PDF-");
  const std::string logo = Lire(travail / "centre1001.jpg");
  EXPECT_TRUE(EstJpegLisible(logo));
  EXPECT_EQ(logo.size(), 809u);
  // Only the first centre of the list has its logo written.
  EXPECT_FALSE(std::filesystem::exists(travail / "centre1002.jpg"));

  ASSERT_EQ(ListeCentre().size(), 2u);
  const TEnr_Centre& cv = ListeCentre()[0];
  EXPECT_EQ(cv.Nom, "Oxygène Centre-Ville");
  EXPECT_EQ(cv.CPT_Format, "4110");
  EXPECT_EQ(cv.CPT_Taille, 8);
  EXPECT_EQ(cv.CON_Format, "CV");
  EXPECT_EQ(cv.AfficherSoldePoint, true);
  EXPECT_EQ(cv.Remerciement, "À bientôt chez Oxygène");
  // The centre's own temporary path is the TEMP folder, not the brenk30 folder inside it.
  EXPECT_EQ(cv.sTemporaire, Temp().string() + "/");
  EXPECT_EQ(cv.Defaut_TVA_Taux, Montant::DepuisUnites(20));
  EXPECT_EQ(ListeCentre()[1].CPT_Format, "411");
  EXPECT_EQ(ListeCentre()[1].Defaut_TVA_Libelle, "TVA 20 %");

  // The receipt printer, the card reader and the body-composition analyser.
  ASSERT_EQ(ListeMateriel().size(), 3u);
  EXPECT_EQ(ListeMateriel()[0].Seq_Init, std::string("\x1B\x40", 2));
  EXPECT_EQ(ListeMateriel()[0].Seq_Taille, 42);
  EXPECT_EQ(ListeMateriel()[2].iTypeMateriel, 16384);
  EXPECT_EQ(ListeMateriel()[2].iNumeroPort, 3);

  // Starts at -1 so that a 0 can only come from the query.
  int enAttente = -1;
  auto sql = Base().Ouvrir();
  *sql << "SELECT COUNT(*) FROM T_PLANNING_TV", soci::into(enAttente);
  FermerSession(std::move(sql));
  EXPECT_EQ(enAttente, 0);
  EXPECT_FALSE(dm->EstConnectee());
}

TEST_F(DemarrageDemo, AnUnreadableLogoLeavesNoFileAndAnOldOneGoes) {
  // Eight bytes that are not a JPEG. The start still succeeds, since a bad logo is not a reason to
  // stop.
  Base().Executer({"UPDATE CENTRE SET CTR_LOGO = X'0102030405060708' WHERE CTR_ID = 1001"});
  auto dm = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), {}});
  std::filesystem::create_directories(Temp() / "brenk30");
  // A file from an earlier run must go too, or the old logo would still be there after the stored
  // one became unreadable.
  std::ofstream(Temp() / "brenk30" / "centre1001.jpg") << "ancien logo";
  TParametresBase parametres(dm);
  ASSERT_TRUE(parametres.InitialiserParametre().bSucces) << JournalErreurs();
  EXPECT_FALSE(std::filesystem::exists(Temp() / "brenk30" / "centre1001.jpg"));
}

}  // namespace
}  // namespace valdrix
