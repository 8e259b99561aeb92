// Cards presented at a turnstile reach the instant-planning browsers: through the database's card
// event to the screen the command names (or to all), pushed over each screen's own websocket.
// The screen's private connection survives a database restart, and a card arriving in the middle
// of the browser's requests never shares that connection with them.

#include "access_fixture.hpp"

#include <atomic>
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

}  // namespace
}  // namespace valdrix
