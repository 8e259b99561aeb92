// Reservations made or cancelled by the back office reach the planning TV screens listening, as
// 60004 messages whose last "type" is the change kind; the queue is then cleared up to what they
// were shown. The socket test pushes made-up changes.

#include "tv_fixture.hpp"

#include "db/date_texts.hpp"
#include "db/transaction.hpp"
#include "planning/tv_notifications.hpp"
#include "support/exported_picture.hpp"


namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::ClientWS;

// Writes bookings and cancellations straight into the demo club database, then checks what
// browsers on the push channel receive and what remains in T_PLANNING_TV. Where
// ActiverEvenementsTV runs, each write queues a row, the hub reads it, and the listening screens
// push it before the queue is cleared. Other tests leave the event off and call the hub or the
// screen themselves, which lets them fix the moment of the read. Tests that book delete their
// bookings at the end, because PremierCours expects a class without any.
class NotificationsTV : public test::SuitePlanningTV {
 protected:
  void SetUp() override {
    SuitePlanningTV::SetUp();
    // The tests compare the whole table with exact counts, so they must start from an empty queue.
    Base().Executer({"DELETE FROM T_PLANNING_TV"});
  }

  // Today's first class, which the demo leaves without bookings.
  static long long PremierCours() {
    // Compter returns whatever single number the query selects, so this gives an identifier, not a
    // count.
    return Compter("SELECT FIRST 1 PLAN_ID FROM PLANNING WHERE CAST(PLAN_DEBUT AS DATE) = CURRENT_DATE "
                   "ORDER BY PLAN_DEBUT");
  }

  // Goes through the table alone, with no call to a screen, so a message that reaches a browser
  // came by way of the queue.
  static void Reserver(long long idPlan, int idClient, const std::string& nom) {
    Base().Executer({"INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE) "
                     "VALUES (" + std::to_string(idPlan) + ", " + std::to_string(idClient) + ", '" + nom + "', 1)"});
  }

  // A cancelled booking keeps its row and only gains a date; the DELETE that ends the tests is
  // plain clean-up.
  static void Annuler(long long idPlan, int idClient) {
    Base().Executer({"UPDATE PLANNING_DETAIL_CLIENT SET PDEC_ANNULATION_DATE = CURRENT_TIMESTAMP WHERE PDEC_IDPLAN = " +
                     std::to_string(idPlan) + " AND PDEC_IDCLI = " + std::to_string(idClient)});
  }

  static long long EnAttente() { return Compter("SELECT COUNT(*) FROM T_PLANNING_TV"); }

  // Gives a null JSON when no message came in time, so callers check is_null() before reading
  // fields. `brut` receives the raw text, which still shows a repeated key that parsing would
  // merge.
  static ordered_json Recu(ClientWS& client, std::string* brut = nullptr) {
    const auto m = client.Message();
    if (!m) return nullptr;
    if (brut) *brut = *m;
    return ordered_json::parse(*m);
  }
};

TEST_F(NotificationsTV, ReservationAndCancellationReachTheScreenThenTheQueueIsEmpty) {
  ActiverEvenementsTV();
  auto navigateur = Ecran("127.0.0.1");
  const long long plan = PremierCours();

  Reserver(plan, 1003, "NGUYEN Thomas");
  std::string brut;
  const ordered_json ajout = Recu(*navigateur, &brut);
  ASSERT_FALSE(ajout.is_null()) << JournalErreurs();
  // Both "type"s are written, the command's first; a browser's parser keeps the last.
  const auto premier = brut.find("\"type\":60004");
  ASSERT_NE(premier, std::string::npos) << brut;
  // Searching from `premier` proves the order of the two keys, and the comma in the pattern keeps
  // a value such as 10 from passing for 1.
  EXPECT_NE(brut.find("\"type\":1,", premier), std::string::npos) << brut;
  EXPECT_EQ(ajout["type"], 1);
  EXPECT_EQ(ajout["idSession"], "127.0.0.1");
  EXPECT_EQ(ajout["idErreur"], 0);
  EXPECT_EQ(ajout["idUser"], 1003);
  EXPECT_EQ(ajout["idPlanning"], plan);
  EXPECT_EQ(ajout["places"], 1);
  EXPECT_EQ(ajout["name"], "NGUYEN Thomas");
  EXPECT_TRUE(ajout["photo"].is_null());
  EXPECT_TRUE(ajout["activity"].is_string());
  EXPECT_EQ(ajout["date"], TexteDate(DateHeure::Maintenant()));
  EXPECT_EQ(ajout["startHour"].get<std::string>().size(), 8u);
  // Clearing happens on another thread and may still be under way once the message is in hand, so
  // the count is polled.
  EXPECT_TRUE(AttendreQue([] { return EnAttente() == 0; }));

  Annuler(plan, 1003);
  const ordered_json annulation = Recu(*navigateur);
  ASSERT_FALSE(annulation.is_null());
  EXPECT_EQ(annulation["type"], 0);
  EXPECT_EQ(annulation["idUser"], 1003);
  EXPECT_TRUE(AttendreQue([] { return EnAttente() == 0; }));

  // A member with a portrait: its exported path.
  Reserver(plan, 1000, "MARTIN Léa");
  const ordered_json photo = Recu(*navigateur);
  ASSERT_TRUE(photo["photo"].is_string()) << photo.dump();
  EXPECT_TRUE(test::CheminImageAleatoire(photo["photo"], "plgcli"));
  // Removes the bookings of both members, the cancelled one included, which leaves the class empty
  // again.
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = " + std::to_string(plan)});
}

TEST_F(NotificationsTV, EveryScreenReceivesTheChange) {
  ActiverEvenementsTV();
  // The address is the session identifier, so two loopback addresses make two separate screens.
  auto premier = Ecran("127.0.0.1");
  auto second = Ecran("127.0.0.2");
  const long long plan = PremierCours();
  Reserver(plan, 1002, "LEROY Sophie");
  // One booking queues one change, yet both browsers must get it: clearing the queue for one
  // screen must not deprive the other.
  for (ClientWS* client : {premier.get(), second.get()}) {
    const ordered_json m = Recu(*client);
    ASSERT_FALSE(m.is_null());
    EXPECT_EQ(m["idUser"], 1002);
  }
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = " + std::to_string(plan)});
}

TEST_F(NotificationsTV, ChangesQueuedWhileNoBrowserListenedAreClearedUnseen) {
  ActiverEvenementsTV();
  ASSERT_EQ(Commande(60000)["idErreur"], 0);  // a screen whose browser is not connected
  const long long plan = PremierCours();
  Reserver(plan, 1003, "NGUYEN Thomas");
  // The browser must not connect before this: a change still queued could then reach it, and the
  // first message below would be 1003 instead of 1002.
  EXPECT_TRUE(AttendreQue([] { return EnAttente() == 0; }));

  auto navigateur = std::make_unique<ClientWS>(EcranDe("127.0.0.1")->PortWebSocket());
  // Connecting returns before the screen has necessarily counted its client, and a change pushed
  // in between would be missed.
  ASSERT_TRUE(AttendreQue([&] { return EcranDe("127.0.0.1")->NombreClientsSocket() == 1; }));
  Reserver(plan, 1002, "LEROY Sophie");
  EXPECT_EQ(Recu(*navigateur)["idUser"], 1002);
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = " + std::to_string(plan)});
}

TEST_F(NotificationsTV, WithoutAnyScreenTheQueueIsKept) {
  const long long plan = PremierCours();
  Reserver(plan, 1003, "NGUYEN Thomas");
  // No screen was ever made: the hub has nobody to read the queue for.
  hub_->PlanningModifie();
  // Stopping the pool lets its pending work finish, so the count below is final and needs no
  // polling.
  travailHub_.Arreter();
  EXPECT_EQ(EnAttente(), 1);
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = " + std::to_string(plan),
                   "DELETE FROM T_PLANNING_TV"});
}

TEST_F(NotificationsTV, ChangesAfterTheReadStayForTheirOwnEvent) {
  auto navigateur = Ecran("127.0.0.1");
  auto ecran = EcranDe("127.0.0.1");
  const long long plan = PremierCours();
  Reserver(plan, 1003, "NGUYEN Thomas");
  // Taken between the two bookings: it is the first one's number, and the second gets a higher
  // one.
  const long long idMax = Compter("SELECT MAX(TPTV_ID) FROM T_PLANNING_TV");
  // Committed while the screens are being told.
  Reserver(plan, 1002, "LEROY Sophie");
  {
    TOperation op(ModeTransaction::Lecture);
    // Stands in for the hub's reading. Both rows are already committed, but the range after 0 and
    // up to idMax holds only the first.
    ecran->NotificationPlanning(LireChangementsTV(op.sql(), 0, idMax));
  }
  // Clears with the same bound as the reading; emptying the whole table would lose the second
  // booking before any screen had shown it.
  ecran->NotificationEffacement(idMax);
  EXPECT_EQ(Recu(*navigateur)["idUser"], 1003);
  EXPECT_FALSE(navigateur->Message(std::chrono::milliseconds(200)));
  EXPECT_EQ(EnAttente(), 1);
  EXPECT_GT(Compter("SELECT MIN(TPTV_ID) FROM T_PLANNING_TV"), idMax);
  Base().Executer({"DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = " + std::to_string(plan),
                   "DELETE FROM T_PLANNING_TV"});
}

TEST_F(NotificationsTV, SocketTestPushesTheAskedAdditionsAndCancellations) {
  auto navigateur = Ecran("127.0.0.1");
  ordered_json test{{"type", 69999}, {"countAdd", 2}, {"countDelete", "3"}, {"idPanel", 5061}};
  EXPECT_EQ(Commande(test), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 69999}}));
  // 2 additions and 3 cancellations make 5 messages, additions first; the count sent as the text
  // "3" works like a number.
  for (int i = 0; i < 5; ++i) {
    std::string brut;
    const ordered_json m = Recu(*navigateur, &brut);
    ASSERT_FALSE(m.is_null()) << i;
    // Checked on the raw text because the parsed message keeps only the later "type", the change
    // kind.
    EXPECT_EQ(brut.rfind(R"({"idSession":"127.0.0.1","idErreur":0,"type":69999,"idUser":)", 0), 0u) << brut;
    if (i < 2) {
      EXPECT_EQ(m["type"], 1);
      EXPECT_EQ(m["idUser"], -1);
      EXPECT_EQ(m["name"], "inconnu");
      EXPECT_TRUE(m["photo"].is_null());
      EXPECT_EQ(m["places"], 1);
      EXPECT_NE(m["date"], TexteDate(DateHeure::Maintenant())) << "the panel starts tomorrow";
    } else {
      EXPECT_EQ(m["type"], 0);
      EXPECT_FALSE(m.contains("name"));
      // Past the live reservations the pick finds none: the fixed cancellation.
      const auto idUser = m["idUser"].get<std::int64_t>();
      EXPECT_TRUE(idUser >= 1000 || (idUser == 0 && m["activity"] == "aucune")) << m.dump();
    }
  }
  EXPECT_FALSE(navigateur->Message(std::chrono::milliseconds(200)));

  // Nothing asked: one addition; the configured test member shows with his portrait.
  ConfigInterface().idClientTestPlanningTV = 1000;
  EXPECT_EQ(Commande(69999)["idErreur"], 0);
  const ordered_json m = Recu(*navigateur);
  EXPECT_EQ(m["idUser"], 1000);
  EXPECT_EQ(m["name"], "MARTIN");
  EXPECT_TRUE(test::CheminImageAleatoire(m["photo"], "testsocket"));
  EXPECT_FALSE(navigateur->Message(std::chrono::milliseconds(200)));
  ConfigInterface().idClientTestPlanningTV = -1;

  // A burst is capped at 100 made-up changes: a larger count would cut the very screen tested.
  EXPECT_EQ(Commande(ordered_json{{"type", 69999}, {"countAdd", 2000000000}})["idErreur"], 0);
  // Counts until half a second passes without a message, so the total also shows that nothing
  // follows the hundredth.
  int recus = 0;
  while (navigateur->Message(std::chrono::milliseconds(500))) ++recus;
  EXPECT_EQ(recus, 100);
}

}  // namespace
}  // namespace valdrix
