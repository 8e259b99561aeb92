// Cards presented at a turnstile reach the instant-planning browsers: through the database's card
// event to the screen the command names (or to all), pushed over each screen's own websocket.
// The screen's private connection survives a database restart, and a card arriving in the middle
// of the browser's requests never shares that connection with them. A screen whose request is
// stuck in the database holds up neither the kiosks' cards nor the core thread.

#include "access_fixture.hpp"

#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <thread>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;

class CarteAcces : public test::SuiteAcces {};

TEST_F(CarteAcces, ValidCardPushesTheMemberAndAnInvalidOneOnlyARefusal) {
  auto navigateur = Ecran("127.0.0.1");
  auto acces = AccesDe("127.0.0.1");

  PresenterCarte(100002);
  const ordered_json m = Recu(*navigateur);
  EXPECT_EQ(Cles(m), (std::vector<std::string>{"idSession", "idErreur", "type", "accessAuthorized", "id", "nom",
                                               "prenom", "admin", "actives", "disponibles"}))
      << m.dump() << JournalErreurs();
  EXPECT_EQ(m["idSession"], "127.0.0.1");
  EXPECT_EQ(m["idErreur"], 0);
  EXPECT_EQ(m["type"], 50005);
  EXPECT_EQ(m["accessAuthorized"], true);
  EXPECT_EQ(m["id"], 1001);
  EXPECT_EQ(m["nom"], "DUBOIS");
  EXPECT_EQ(m["admin"], true);  // also an employee
  EXPECT_TRUE(m["actives"].is_array());
  EXPECT_TRUE(m["disponibles"].is_array());
  EXPECT_EQ(acces->ClientCourant().ID, 1001);

  // A card the club disabled: the refusal alone, and the member shown stays.
  PresenterCarte(100099);
  const auto refus = navigateur->Message();
  ASSERT_TRUE(refus.has_value());
  EXPECT_EQ(*refus, R"({"idSession":"127.0.0.1","idErreur":0,"type":50005,"accessAuthorized":false})");
  EXPECT_EQ(acces->ClientCourant().ID, 1001);
  EXPECT_EQ(Commande(50001, "127.0.0.1")["id"], 1001);
}

TEST_F(CarteAcces, CardWithADestinationReachesOnlyThatScreen) {
  auto premier = Ecran("127.0.0.2");
  auto second = Ecran("127.0.0.3");

  PresenterCarte(100001, "127.0.0.3");
  const ordered_json m = Recu(*second);
  EXPECT_EQ(m["id"], 1000) << m.dump();
  EXPECT_EQ(m["idSession"], "127.0.0.3");
  EXPECT_EQ(AccesDe("127.0.0.2")->ClientCourant().ID, -1);

  // The next card for everybody is the first thing the other screen hears of.
  PresenterCarte(100003);
  EXPECT_EQ(Recu(*premier)["id"], 1002);
  EXPECT_EQ(Recu(*second)["id"], 1002);
}

TEST_F(CarteAcces, BadCardCommandsAreLoggedAndIgnored) {
  auto navigateur = Ecran("127.0.0.1");
  auto acces = AccesDe("127.0.0.1");
  acces->InsertionCarte("pas du JSON");
  acces->InsertionCarte(R"({"idCarte":"douze"})");
  acces->InsertionCarte(R"({"lecteur":3})");
  EXPECT_NE(JournalErreurs().find("InsertionCarte (JSON): "), std::string::npos);
  // Nothing was pushed for them: the next message is the next good card.
  acces->InsertionCarte(R"({"idCarte":"100004"})");
  EXPECT_EQ(Recu(*navigateur)["id"], 1003);
}

TEST_F(CarteAcces, PrivateConnectionComesBackAfterADatabaseRestart) {
  auto navigateur = Ecran("127.0.0.1");
  LivrerCarte(100001);
  ASSERT_EQ(Recu(*navigateur)["id"], 1000);

  Base().Arreter();
  Base().Relancer();
  LivrerCarte(100003);
  const ordered_json m = Recu(*navigateur);
  EXPECT_EQ(m["type"], 50005) << JournalErreurs();
  EXPECT_EQ(m["id"], 1002);
  EXPECT_NE(JournalErreurs().find("BorneAcces: connexion perdue"), std::string::npos);
  EXPECT_EQ(Commande(50001, "127.0.0.1")["idErreur"], 0);

  // While the database is down, requests answer their database error.
  Base().Arreter();
  EXPECT_EQ(Commande(50001, "127.0.0.1")["idErreur"], 102);
  Base().Relancer();
  EXPECT_EQ(Commande(50001, "127.0.0.1")["id"], 1002) << JournalErreurs();
}

TEST_F(CarteAcces, ScreenCreatedWhileTheDatabaseIsDownStillWorksLater) {
  Base().Arreter();
  const ordered_json r = Commande(50000, "127.0.0.4");
  Base().Relancer();
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_NE(JournalErreurs().find("BorneAcces.Create: "), std::string::npos);
  test::ClientWS navigateur(r["portWebSocket"].get<int>());
  ASSERT_TRUE(AttendreQue([&] { return AccesDe("127.0.0.4")->NombreClientsSocket() == 1; }));
  LivrerCarte(100001);
  EXPECT_EQ(Recu(navigateur)["id"], 1000) << JournalErreurs();
}

TEST_F(CarteAcces, RequestsAndCardsTakeTurnsOnThePrivateConnection) {
  auto navigateur = Ecran("127.0.0.1");
  LivrerCarte(100001);
  ASSERT_EQ(Recu(*navigateur)["id"], 1000);

  std::atomic<int> reponses{0}, mauvaises{0};
  std::vector<std::thread> requetes;
  for (int t = 0; t < 4; ++t) {
    requetes.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        const ordered_json r = Commande(50001, "127.0.0.1");
        const bool bonne = r["idErreur"] == 0 && (r["id"] == 1000 || r["id"] == 1002) &&
                           r["actives"].is_array() && r["disponibles"].is_array();
        ++(bonne ? reponses : mauvaises);
      }
    });
  }
  std::thread cartes([&] {
    for (int i = 0; i < 10; ++i) LivrerCarte(i % 2 == 0 ? 100003 : 100001);
  });
  for (auto& t : requetes) t.join();
  cartes.join();

  EXPECT_EQ(reponses, 40);
  EXPECT_EQ(mauvaises, 0);
  for (int i = 0; i < 10; ++i) {
    const ordered_json m = Recu(*navigateur);
    EXPECT_EQ(m["type"], 50005);
    EXPECT_EQ(m["id"], i % 2 == 0 ? 1002 : 1000);
  }
  EXPECT_EQ(JournalErreurs().find("InsertionCarte"), std::string::npos) << JournalErreurs();
  EXPECT_EQ(JournalErreurs().find("TPlanningAcces"), std::string::npos) << JournalErreurs();
}

TEST_F(CarteAcces, AScreenStuckInTheDatabaseHoldsUpNeitherTheKiosksNorTheCoreThread) {
  constexpr const char* BORNE = "127.0.0.11";
  const ordered_json configuration = Commande(30000, BORNE);
  ASSERT_EQ(configuration["idErreur"], 0) << configuration.dump();
  test::ClientWS kiosque(configuration["portWebSocket"].get<int>());
  ASSERT_TRUE(AttendreQue([&] { return BorneDe(BORNE)->NombreClientsSocket() == 1; }));
  auto ecran = Ecran("127.0.0.1");
  PresenterCarte(100001);
  ASSERT_EQ(Recu(*ecran)["id"], 1000) << JournalErreurs();

  // A reservation of the member shown, locked by another connection: the screen's cancellation
  // of it waits inside the session, holding its request and its connection lock.
  Base().Executer({"INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE) "
                   "SELECT FIRST 1 PLAN_ID, 1000, 'MARTIN Léa', 1 FROM PLANNING WHERE PLAN_SUPPRIME = 0 AND NOT "
                   "EXISTS (SELECT 1 FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = PLAN_ID AND PDEC_IDCLI = 1000)"});
  long long reservation = 0;
  *Base().Ouvrir() << "SELECT MAX(PDEC_ID) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDCLI = 1000", soci::into(reservation);
  auto verrou = Base().Ouvrir();
  verrou->begin();
  *verrou << "UPDATE PLANNING_DETAIL_CLIENT SET PDEC_NOMBRE = PDEC_NOMBRE WHERE PDEC_ID = :id",
      soci::use(reservation, "id");
  auto acces = AccesDe("127.0.0.1");
  auto lente = std::async(std::launch::async, [&] {
    return Commande(ordered_json{{"type", 50003}, {"id", reservation}}, "127.0.0.1");
  });
  // The request is inside the session once the screen's connection lock stays held: a reader of
  // the screen's state then waits too.
  std::future<TEnr_InformationClient> sonde;
  // Whatever happens below, the lock goes before the waiting request and reader are waited for.
  struct Liberation {
    soci::session& sql;
    bool bFaite = false;
    void operator()() {
      if (!bFaite) sql.rollback();
      bFaite = true;
    }
    ~Liberation() { (*this)(); }
  } liberer{*verrou};
  ASSERT_TRUE(AttendreQue([&] {
    sonde = std::async(std::launch::async, [acces] { return acces->ClientCourant(); });
    return sonde.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout;
  }));

  // Cards for the kiosks and the screens, then for the kiosks alone: the kiosk shows both while
  // the screen's request is still stuck, and the core thread runs what is posted to it.
  Presenter(R"({"idCarte":100002,"lecture":1})", "", APPLICATION_BORNES | APPLICATION_PLANNING);
  EXPECT_EQ(Recu(kiosque)["id"], 1001) << JournalErreurs();
  Presenter(R"({"idCarte":100003,"lecture":2})", "", APPLICATION_BORNES);
  EXPECT_EQ(Recu(kiosque)["id"], 1002) << JournalErreurs();
  std::atomic<bool> coeurLibre{false};
  boost::asio::post(coeur_, [&] { coeurLibre = true; });
  EXPECT_TRUE(AttendreQue([&] { return coeurLibre.load(); }));
  EXPECT_EQ(lente.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_FALSE(ecran->Message(std::chrono::milliseconds(200)));

  // Let go, the request ends, then the screen shows its card.
  liberer();
  EXPECT_EQ(lente.get()["idErreur"], 0);
  sonde.wait();
  EXPECT_EQ(Recu(*ecran)["id"], 1001) << JournalErreurs();
  FermerSession(std::move(verrou));
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_ID = " + std::to_string(reservation),
                   "DELETE FROM T_PLANNING_TV"});
}

}  // namespace
}  // namespace valdrix
