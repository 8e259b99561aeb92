// Starting a body-composition measurement from the kiosk, through the real HTTP server, with the
// simulated analyser on a pseudo-terminal and the demo club: who may start one, with which data,
// on which analyser, and how its end reaches the kiosk's browser.

#include "db/hardware.hpp"
#include "fitness/inbody_frames.hpp"
#include "kiosk_fixture.hpp"
#include "support/inbody_simulator.hpp"

namespace valdrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using test::ClientWS;
using test::ScenarioInBody;
using test::SimulateurInBody;

class BorneInBody : public test::SuiteBorne {
 protected:
  TBorneInteractive::Dependances Dependances() override {
    TBorneInteractive::Dependances d = SuiteBorne::Dependances();
    d.testsInBody = tests_;
    return d;
  }

  void TearDown() override {
    tests_->ArreterTout();
    SuiteBorne::TearDown();
  }

  // The station's analysers: an InBody 570 on port 3 (the simulator), then an InBody 770 on 4.
  void Analyseurs(const std::string& port3) {
    ConfigInterface().sPortsSerie[3] = port3;
    ConfigInterface().sPortsSerie[4] = (Temp() / "aucun-port").string();
    for (const auto& [nom, type, port] : std::vector<std::tuple<std::string, std::int32_t, std::int32_t>>{
             {"Imprimante", 1, 1}, {"InBody 570", INBODY_570, 3}, {"InBody 770", INBODY_770, 4}}) {
      TEnr_ConfigMaterielle m;
      m.sNomMateriel = nom;
      m.iTypeMateriel = type;
      m.iNumeroPort = port;
      ListeMateriel().push_back(m);
    }
  }

  int Lancer() { return Commande(30080)["idErreur"].get<int>(); }

  std::shared_ptr<TTestsInBody> tests_ = std::make_shared<TTestsInBody>(TDelaisInBody{
      .attente = 30ms, .mesure = 15ms, .resultats = 30ms, .analyse = 5ms, .general = 3s});
};
class BorneInBodyPanne : public BorneInBody {};

TEST_F(BorneInBody, WhoMayStartAMeasurement) {
  SimulateurInBody sim;
  EXPECT_EQ(Commande(30000)["idErreur"], 0);
  EXPECT_EQ(Lancer(), BORNE_AUCUN_CLIENT);

  Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Commande(30080), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 126}, {"type", 30080}}));
  Analyseurs(sim.Chemin());

  // Paul BERNARD has a height but no subscription giving the analyser; Karim DUBOIS no height.
  Connecter("1004", "2468");
  EXPECT_EQ(Commande(30080), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 122}, {"type", 30080},
                                           {"ctxCode", "NOT_AUTHORIZED"}}));
  Connecter("karim.dubois@example.org", "5678");
  EXPECT_EQ(Lancer(), BORNE_INBODY_DONNEES);
  // A civility of sex 2 tells the analyser nothing it can use.
  Base().Executer({"INSERT INTO CIVILITE (CIV_ID, CIV_LIBELLE, CIV_SEXE) VALUES (3009, 'Mx', 2)",
                   "UPDATE CLIENTS SET CLI_IDCIV = 3009 WHERE CLI_ID = 1004"});
  Connecter("1004", "2468");
  EXPECT_EQ(Lancer(), BORNE_INBODY_DONNEES);
  Base().Executer({"UPDATE CLIENTS SET CLI_IDCIV = 3001 WHERE CLI_ID = 1004"});
  EXPECT_TRUE(sim.TramesRecues().empty());
  EXPECT_EQ(tests_->NombreEnCours(), 0u);
}

TEST_F(BorneInBody, AllowedMemberIsMeasuredOnTheFirstAnalyserAndTheEndIsPushed) {
  SimulateurInBody sim(ScenarioInBody::Normal, 20);
  const ordered_json config = Commande(30000);
  ClientWS navigateur(config["portWebSocket"].get<int>());
  auto borne = BorneDe("127.0.0.1");
  ASSERT_TRUE(AttendreQue([&] { return borne->NombreClientsSocket() == 1; }));
  Analyseurs(sim.Chemin());
  Connecter("lea.martin@example.org", "1234");

  EXPECT_EQ(Commande(30080), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 30080}}));
  // A second start while the analyser measures.
  EXPECT_EQ(Commande(30080), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 126}, {"type", 30080},
                                           {"ctxCode", "INBODY_BUSY"}}));

  const auto fin = navigateur.Message();
  ASSERT_TRUE(fin);
  EXPECT_EQ(ordered_json::parse(*fin), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 30081},
                                                     {"resultat", "enregistree"}}));
  // Léa, woman, 168 cm (her latest height).
  EXPECT_EQ(sim.DonneesClient().substr(0, 12), "u1000\x1B" "F\x1B" "168\x1B");
  auto sql = Base().Ouvrir();
  long long tests = 0;
  long long usages = 0;
  *sql << "SELECT COUNT(*) FROM CLIENTS_TEST WHERE CTE_IDCLI = 1000 AND CTE_ID >= 100000", soci::into(tests);
  *sql << "SELECT COUNT(*) FROM BORNE_UTILISATION WHERE BUTI_FONCTION = 30080", soci::into(usages);
  FermerSession(std::move(sql));
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(usages, 2);
}

TEST_F(BorneInBodyPanne, ADatabaseErrorInTheRightCheckStartsNothing) {
  SimulateurInBody sim;
  Analyseurs(sim.Chemin());
  Commande(30000);
  Connecter("lea.martin@example.org", "1234");
  Base().Executer({"DROP TABLE ARTICLE_MATERIEL"});
  EXPECT_EQ(Lancer(), BORNE_ERREUR_BASE);
  EXPECT_NE(JournalErreurs().find("Borne.LancerTestInBody: "), std::string::npos);
  // The member read failing too.
  Base().Executer({"DROP TABLE CLIENTS_TEST", "DROP TABLE CLIENTS_MESURE"});
  EXPECT_EQ(Lancer(), BORNE_ERREUR_BASE);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(sim.TramesRecues().empty());
  EXPECT_EQ(tests_->NombreEnCours(), 0u);
}

}  // namespace
}  // namespace valdrix
