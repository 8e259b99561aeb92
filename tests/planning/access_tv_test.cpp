// A class booked or cancelled at the turnstile's screen shows on the planning TV screens at
// once: the database queues the change, its event reaches the screens' sessions, which push it.

#include "access_fixture.hpp"
#include "planning/tv_delivery.hpp"
#include "planning/tv_session.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::ClientWS;

constexpr const char* TOURNIQUET = "127.0.0.6";
constexpr const char* TELEVISION = "127.0.0.7";
constexpr long long COURS = 900001;

class AccesEtTV : public test::SuiteAcces {
 protected:
  void SetUp() override {
    SuiteAcces::SetUp();
    http_->Sessions().DefinirFabrique(Application::Planning, FabriquePlanningTV(reseau_, hub_));
    Base().Executer({"DELETE FROM T_PLANNING_TV",
                     "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, "
                     "PLAN_PLACE, PLAN_CREATION_IDCTR) VALUES (900001, 5031, 5020, "
                     "DATEADD(30 MINUTE TO CURRENT_TIMESTAMP), DATEADD(75 MINUTE TO CURRENT_TIMESTAMP), 10, 1001)"});
  }

  void TearDown() override {
    Base().Executer({"DELETE FROM PLANNING WHERE PLAN_ID = 900001", "DELETE FROM T_PLANNING_TV"});
    SuiteAcces::TearDown();
  }

  LectureChangementsPlanning LecturePlanning() override { return LireChangementsPlanningTV; }

  // The television's browser, once its session counts it among the listeners.
  std::unique_ptr<ClientWS> Television() {
    const ordered_json r = Commande(60000, TELEVISION);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    auto client = std::make_unique<ClientWS>(r["socketPort"].get<int>());
    ListeSessions& ecrans = http_->Sessions().Liste(Application::Planning);
    const auto ecran = std::static_pointer_cast<TPlanningTV>(ecrans.Obtenir(ecrans.Chercher(TELEVISION))->Objet());
    EXPECT_TRUE(AttendreQue([&] { return ecran->NombreClientsSocket() == 1; }));
    return client;
  }

  // The next change the television shows, with the text as it came.
  static ordered_json Changement(ClientWS& television, std::string& brut) {
    const auto m = television.Message();
    if (!m) return nullptr;
    brut = *m;
    return ordered_json::parse(brut);
  }
};

TEST_F(AccesEtTV, ABookingAndItsCancellationAtTheTurnstileReachTheTelevisionWithTheirKind) {
  auto television = Television();
  auto tourniquet = Ecran(TOURNIQUET);
  PresenterCarte(100001, TOURNIQUET);
  const ordered_json carte = Recu(*tourniquet);
  ASSERT_EQ(carte["accessAuthorized"], true) << JournalErreurs();

  ASSERT_EQ(Commande(ordered_json{{"type", 50002}, {"id", COURS}}, TOURNIQUET)["idErreur"], 0);
  std::string brut;
  const ordered_json ajout = Changement(*television, brut);
  ASSERT_FALSE(ajout.is_null()) << JournalErreurs();
  // The command's "type" comes first; what a browser's parser keeps is the change kind.
  EXPECT_LT(brut.find("\"type\":60004"), brut.find("\"type\":1,")) << brut;
  EXPECT_EQ(ajout["type"], 1);
  EXPECT_EQ(ajout["idPlanning"], COURS);
  EXPECT_EQ(ajout["idUser"], 1000);
  EXPECT_EQ(ajout["name"], "MARTIN Léa");
  EXPECT_EQ(ajout["activity"], "Pilates");

  long long reservation = 0;
  *Base().Ouvrir() << "SELECT PDEC_ID FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = 900001",
      soci::into(reservation);
  ASSERT_EQ(Commande(ordered_json{{"type", 50003}, {"id", reservation}}, TOURNIQUET)["idErreur"], 0);
  const ordered_json annulation = Changement(*television, brut);
  ASSERT_FALSE(annulation.is_null()) << JournalErreurs();
  EXPECT_EQ(annulation["type"], 0);
  EXPECT_EQ(annulation["idPlanning"], COURS);
}

}  // namespace
}  // namespace valdrix
