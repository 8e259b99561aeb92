// The analyser link against the simulated analyser on a pseudo-terminal, storing into the demo
// club's database: each model, and each way a line or an analyser goes wrong.

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "fitness/inbody_link.hpp"
#include "fitness_fixture.hpp"
#include "support/console_log.hpp"
#include "support/inbody_simulator.hpp"

#include <soci/soci.h>

#include <fstream>
#include <future>
#include <mutex>

namespace valdrix {
namespace {

using namespace std::chrono_literals;
using test::JournalConsole;
using test::ScenarioInBody;
using test::SimulateurInBody;

// Short enough for a test, long enough for the simulator's answer to be analysed within a pause.
const TDelaisInBody DELAIS{.attente = 30ms, .mesure = 15ms, .resultats = 30ms, .analyse = 5ms, .general = 1500ms};

// Runs the analyser worker against a simulated analyser and checks each run from four sides: the
// end it returns, the frames the simulator counted, the rows in the database and the log lines.
// Most tests go through Mesurer, which runs one worker to its end on the calling thread, so the
// checks after it see a finished exchange. The last test uses the registry instead, whose workers
// run in the background and report through a callback. The tests share the fixture's database, so
// stored rows are mostly judged against a count or highest id read beforehand.
class LiaisonInBody : public test::SuiteFitness {
 protected:
  // Sex 1, height 168 and age 35 are what the client frame is later expected to carry as "F",
  // "168" and "35". Port 3 matters only where no path is given, as in the registry test.
  static TEnr_MachineINBODY Machine(std::int32_t modele, std::int64_t client = 1000) {
    TEnr_MachineINBODY m;
    m.iNumeroPort = 3;
    m.idClient = client;
    m.iSexe = 1;
    m.iTaille = 168;
    m.iAge = 35;
    m.sMachine = "InBody";
    m.iIndiceCentre = 0;
    m.iTypeMateriel = modele;
    return m;
  }

  // The simulator's own path is handed to the worker, so the port number in m is not what picks
  // the line. AttendreCalme comes before the return because callers read the frame counters
  // straight afterwards.
  static FinTestInBody Mesurer(const SimulateurInBody& sim, const TEnr_MachineINBODY& m) {
    TThread_MachineINBODY worker(m, DELAIS, sim.Chemin());
    const FinTestInBody fin = worker.Execute({});
    sim.AttendreCalme();
    return fin;
  }
};

TEST_F(LiaisonInBody, EachModelStoresOneCertifiedTestThenLocks) {
  struct Cas {
    std::int32_t modele;
    long long mesures;
  };
  // Every model must store its own number of rows, so a mapping entry lost or added for one model
  // fails that model's row only.
  for (const Cas& c : std::vector<Cas>{{INBODY_270, 29}, {INBODY_370, 31}, {INBODY_570, 34}, {INBODY_770, 47}}) {
    SimulateurInBody sim;
    // The highest id before the run marks the boundary: the test just stored is the one with
    // CTE_ID above it.
    const long long avant = Compte("SELECT MAX(CTE_ID) FROM CLIENTS_TEST");
    EXPECT_EQ(Mesurer(sim, Machine(c.modele)), FinTestInBody::Enregistree) << c.modele;
    EXPECT_EQ(sim.Compter("l0"), 1) << c.modele;  // the first poll only: the analyser never said "4" again
    EXPECT_EQ(sim.Compter("l1"), 1) << c.modele;
    // ESC closes each field. The literals are split after each \x1B because a hex escape takes
    // every hex digit that follows: "\x1BF" or "\x1B35" in one piece would be read as a single,
    // different escape.
    EXPECT_EQ(sim.DonneesClient(), "u1000\x1B" "F\x1B" "168\x1B" "35\x1B") << c.modele;

    auto sql = Base().Ouvrir();
    long long test = 0;
    long long client = 0;
    int centre = 0;
    *sql << "SELECT CTE_ID, CTE_IDCLI, CTE_CREATION_IDCTR FROM CLIENTS_TEST WHERE CTE_ID > :avant",
        soci::use(avant, "avant"), soci::into(test), soci::into(client), soci::into(centre);
    EXPECT_EQ(client, 1000);
    EXPECT_EQ(centre, 1001);
    long long mesures = 0;
    // The sum counts only the rows that are certified and carry both the member and the centre.
    // Being equal to the full count, 29 and 29 for the 270, it proves that no row lacks one of
    // them.
    long long certifiees = 0;
    *sql << "SELECT COUNT(*), SUM(IIF(CMES_CERTIFIEE = -1 AND CMES_IDCLI = 1000 AND CMES_CREATION_IDCTR = 1001, 1, 0)) "
            "FROM CLIENTS_MESURE WHERE CMES_IDCTE = :test",
        soci::use(test, "test"), soci::into(mesures), soci::into(certifiees);
    EXPECT_EQ(mesures, c.mesures) << c.modele;
    EXPECT_EQ(certifiees, c.mesures) << c.modele;
    // The weight with its bounds as the frame placed them; the basal metabolism without bounds.
    double valeur = 0, minimum = 0, maximum = 0;
    // SOCI throws when it fetches a NULL without an indicator, so the bounds need one each; the
    // second query expects both to be null.
    soci::indicator indMin = soci::i_ok, indMax = soci::i_ok;
    *sql << "SELECT CMES_VALEUR, CMES_MINIMUM, CMES_MAXIMUM FROM CLIENTS_MESURE WHERE CMES_IDCTE = :test AND CMES_IDTPAR = 0",
        soci::use(test, "test"), soci::into(valeur), soci::into(minimum, indMin), soci::into(maximum, indMax);
    EXPECT_EQ(valeur, SimulateurInBody::Valeur(5));
    // The minimum comes from field 154 and the maximum from field 153, so the pair is in the
    // reverse of the usual order.
    EXPECT_EQ(minimum, SimulateurInBody::Valeur(154));
    EXPECT_EQ(maximum, SimulateurInBody::Valeur(153));
    *sql << "SELECT CMES_VALEUR, CMES_MINIMUM, CMES_MAXIMUM FROM CLIENTS_MESURE WHERE CMES_IDCTE = :test AND CMES_IDTPAR = 15",
        soci::use(test, "test"), soci::into(valeur), soci::into(minimum, indMin), soci::into(maximum, indMax);
    EXPECT_EQ(valeur, SimulateurInBody::Valeur(27));
    EXPECT_EQ(indMin, soci::i_null);
    EXPECT_EQ(indMax, soci::i_null);
    FermerSession(std::move(sql));
  }
}

TEST_F(LiaisonInBody, ScenariosOfLinesAndAnalysers) {
  struct Cas {
    const char* nom;
    ScenarioInBody scenario;
    FinTestInBody fin;
    const char* ligne;  // a log line the end leaves
    int verrous;        // "l1" frames sent
    int tests;          // tests stored
  };
  // Locking and storing are separate outcomes: "no results" sends the lock with nothing stored,
  // while the time-outs, the cancellation and the closed line send no lock at all.
  const std::vector<Cas> cas{
      {"slow line", ScenarioInBody::Lent, FinTestInBody::Enregistree, "terminée", 1, 1},
      {"noise", ScenarioInBody::Bruit, FinTestInBody::Enregistree, "terminée", 1, 1},
      {"two frames at once", ScenarioInBody::DeuxTrames, FinTestInBody::Enregistree, "terminée", 1, 1},
      {"no ETX", ScenarioInBody::SansETX, FinTestInBody::DelaiDepasse, "délai trop long", 0, 0},
      {"never 1", ScenarioInBody::JamaisUn, FinTestInBody::DelaiDepasse, "délai trop long", 0, 0},
      {"4 while measuring", ScenarioInBody::QuatreEnMesure, FinTestInBody::Annulee, "mesure annulée", 0, 0},
      {"4 after d", ScenarioInBody::QuatreApresResultats, FinTestInBody::Verrouillee, "attente donnée client 1", 0, 0},
      {"no results", ScenarioInBody::SansResultats, FinTestInBody::SansResultats, "terminée", 1, 0},
      {"line closed", ScenarioInBody::LigneFermee, FinTestInBody::ErreurPort, "ligne fermée", 0, 0},
  };
  for (const Cas& c : cas) {
    // A new journal for each case keeps the lines of one scenario out of the count of the next.
    JournalConsole journal;
    SimulateurInBody sim(c.scenario);
    const long long avant = Compte("SELECT COUNT(*) FROM CLIENTS_TEST");
    EXPECT_EQ(Mesurer(sim, Machine(INBODY_570)), c.fin) << c.nom;
    // The log line need only appear at least once; the lock frames and the stored tests must match
    // exactly.
    EXPECT_GE(journal.Compter(std::string("TThread_MachineINBODY: ") + c.ligne), 1) << c.nom;
    EXPECT_EQ(sim.Compter("l1"), c.verrous) << c.nom;
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_TEST") - avant, c.tests) << c.nom;
  }
}

TEST_F(LiaisonInBody, WaitingPollsAndLockReleases) {
  // "2" keeps the link polling: 120 polls, a lock release on the first one only.
  JournalConsole journal;
  SimulateurInBody sim(ScenarioInBody::JamaisUn);
  EXPECT_EQ(Mesurer(sim, Machine(INBODY_570)), FinTestInBody::DelaiDepasse);
  // The run ends on the number of polls: the log reaches 120 and never 121, and no client data is
  // sent because the analyser never says "1".
  EXPECT_EQ(sim.Compter("c"), APPELS_INBODY_MAX);
  EXPECT_EQ(sim.Compter("l0"), 1);
  EXPECT_EQ(journal.Compter("TThread_MachineINBODY: attente donnée client 120"), 1);
  EXPECT_EQ(journal.Compter("TThread_MachineINBODY: attente donnée client 121"), 0);
  EXPECT_TRUE(sim.DonneesClient().empty());
}

TEST_F(LiaisonInBody, AFailingMeasurementLeavesNoTest) {
  // The tenth row of an InBody 570 (parameter 9) is refused for this member.
  Base().Executer({"CREATE EXCEPTION E_MESURE_REFUSEE 'mesure refusée'"});
  // The exception must exist before the trigger can name it. The trigger looks at the member as
  // well, so rows of other members still go in.
  Base().Executer({"CREATE TRIGGER T_MESURE_REFUSEE FOR CLIENTS_MESURE BEFORE INSERT AS BEGIN "
                   "IF (NEW.CMES_IDCLI = 1003 AND NEW.CMES_IDTPAR = 9) THEN EXCEPTION E_MESURE_REFUSEE; END"});
  JournalConsole journal;
  SimulateurInBody sim;
  EXPECT_EQ(Mesurer(sim, Machine(INBODY_570, 1003)), FinTestInBody::NonEnregistree);
  // Nine rows were accepted before the refused one, so zero here shows that the test and its
  // measures are undone together.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_TEST WHERE CTE_IDCLI = 1003"), 0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1003"), 0);
  EXPECT_EQ(journal.Compter("Thread_MachineINBODY.TraiterTrame: "), 1);
  // The analyser is still locked again.
  EXPECT_EQ(sim.Compter("l1"), 1);
}

TEST_F(LiaisonInBody, ModelWithoutMappingStoresNothing) {
  JournalConsole journal;
  SimulateurInBody sim;
  const long long mesures = Compte("SELECT COUNT(*) FROM CLIENTS_MESURE");
  const long long tests = Compte("SELECT COUNT(*) FROM CLIENTS_TEST");
  // The end is the same as for a refused row; only the log line tells the two apart.
  EXPECT_EQ(Mesurer(sim, Machine(INBODY_120)), FinTestInBody::NonEnregistree);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE"), mesures);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_TEST"), tests);
  EXPECT_EQ(journal.Compter("rien n'est enregistré"), 1);
  EXPECT_EQ(sim.Compter("l1"), 1);
}

TEST_F(LiaisonInBody, TestModeAppendsALineUnderASafeName) {
  SimulateurInBody sim;
  TEnr_MachineINBODY m = Machine(INBODY_770);
  m.bModeTest = true;
  // Both "/" and ":" become "_" in the file name, while the JSON inside keeps the name as given.
  m.sMachine = "a/b:c";
  // The results go to the file and the link waits for the general timer before locking.
  EXPECT_EQ(Mesurer(sim, m), FinTestInBody::SansResultats);
  EXPECT_EQ(sim.Compter("l1"), 1);
  std::ifstream fichier(Temp() / "INBODY_données_a_b_c.json");
  ASSERT_TRUE(fichier);
  std::string ligne;
  std::getline(fichier, ligne);
  // rfind with position 0 is a "starts with" test. It stops before the date, which changes with
  // each run.
  EXPECT_EQ(ligne.rfind(R"({"machine":"a/b:c","dateMesure":")", 0), 0u) << ligne;
  // Values are written as the text received: field 0 still has its leading "d" and is not turned
  // into a number.
  EXPECT_NE(ligne.find(R"("valeurs":[{"id":0,"valeur":"d0.25"},{"id":1,"valeur":"1.25"},)"), std::string::npos);
  EXPECT_NE(ligne.find(R"({"id":449,"valeur":"449.25"}]})"), std::string::npos);
}

TEST_F(LiaisonInBody, TwoTestsOnOnePortAndAPortThatDoesNotOpen) {
  JournalConsole journal;
  SimulateurInBody sim(ScenarioInBody::Normal, 40);
  // The future is declared after sim, so if the assertion below leaves early, its destructor waits
  // for the thread before sim is destroyed.
  auto premier = std::async(std::launch::async, [&] { return Mesurer(sim, Machine(INBODY_570)); });
  // Client data at the simulator proves that the first worker holds the port. The wait gives up
  // after 500 steps of 10 ms, 5 seconds.
  for (int i = 0; i < 500 && sim.DonneesClient().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(sim.DonneesClient().empty());
  // The second cannot open the port while the first measures, and sends nothing.
  const auto trames = sim.TramesRecues().size();
  EXPECT_EQ(Mesurer(sim, Machine(INBODY_570, 1001)), FinTestInBody::ErreurPort);
  EXPECT_EQ(journal.Compter("TThread_MachineINBODY: " + sim.Chemin()), 1);
  EXPECT_EQ(premier.get(), FinTestInBody::Enregistree);
  EXPECT_EQ(sim.DonneesClient().substr(0, 5), "u1000");
  EXPECT_GE(sim.TramesRecues().size(), trames);
  // Free again afterwards.
  SimulateurInBody autre;
  EXPECT_EQ(Mesurer(autre, Machine(INBODY_570)), FinTestInBody::Enregistree);

  TThread_MachineINBODY absent(Machine(INBODY_570), DELAIS, Temp() / "pas-de-port");
  // A busy port and a missing one both end in ErreurPort; the log has the path for the first and
  // the system's message for the second.
  EXPECT_EQ(absent.Execute({}), FinTestInBody::ErreurPort);
  EXPECT_EQ(journal.Compter("TThread_MachineINBODY: No such file or directory"), 1);
}

TEST_F(LiaisonInBody, SerialPortPathsFromTheConfiguration) {
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(Temp() / "brenkKR4.conf") << "[Valdrix]\nPortSerie3=/dev/ttyUSB0\nPortSerie12=/dev/ttyACM1\n";
  TEnr_Interface lue;
  LireFichierConfigDepuis(Temp(), lue);
  ConfigInterface().sPortsSerie = lue.sPortsSerie;
  EXPECT_EQ(CheminPortSerie(3), "/dev/ttyUSB0");
  EXPECT_EQ(CheminPortSerie(12), "/dev/ttyACM1");
  // Ports without an entry fall back to the system name numbered one lower: 1 gives ttyS0 and 4
  // gives ttyS3.
  EXPECT_EQ(CheminPortSerie(1), "/dev/ttyS0");
  EXPECT_EQ(CheminPortSerie(4), "/dev/ttyS3");
}

TEST_F(LiaisonInBody, RegistryRefusesABusyPortAndStopEndsItsWorkers) {
  SimulateurInBody sim(ScenarioInBody::JamaisUn);
  // The registry is given no path, so port 3 of Machine has to lead to the simulator through the
  // configuration.
  ConfigInterface().sPortsSerie[3] = sim.Chemin();

  // Long pauses and a 60 s general timer keep the worker busy until it is stopped, so the end seen
  // is the stop and not a time-out.
  TTestsInBody tests(TDelaisInBody{.attente = 200ms, .mesure = 200ms, .resultats = 200ms, .analyse = 5ms, .general = 60s});
  std::promise<FinTestInBody> fin;
  ASSERT_TRUE(tests.Lancer(Machine(INBODY_570), [&fin](FinTestInBody f) { fin.set_value(f); }));
  // Another member on the same port is refused at once: the port decides, not the member.
  EXPECT_FALSE(tests.Lancer(Machine(INBODY_570, 1001)));
  // Waits up to 2 seconds for a first poll, so that the stop hits a worker already in its
  // exchange.
  for (int i = 0; i < 200 && sim.Compter("c") == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(tests.NombreEnCours(), 1u);
  const auto debut = std::chrono::steady_clock::now();
  tests.ArreterTout();
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
  EXPECT_EQ(fin.get_future().get(), FinTestInBody::Arretee);
  EXPECT_EQ(tests.NombreEnCours(), 0u);
  // The port is free for the next start.
  std::promise<FinTestInBody> suivante;
  ASSERT_TRUE(tests.Lancer(Machine(INBODY_570), [&suivante](FinTestInBody f) { suivante.set_value(f); }));
  // Stopped without waiting for a poll this time: the callback must still get Arretee, or get()
  // would block.
  tests.ArreterTout();
  EXPECT_EQ(suivante.get_future().get(), FinTestInBody::Arretee);
}

}  // namespace
}  // namespace valdrix
