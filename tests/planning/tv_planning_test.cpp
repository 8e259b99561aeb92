// A planning TV panel lists the live classes of its window (its days from today plus its
// offset, its activities or all of them) with their occupancy; the activity and room lists;
// unknown commands.

#include "tv_fixture.hpp"

#include "db/date_texts.hpp"

#include "base/value_helpers.hpp"

#include <set>
#include <thread>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// Adds classes and bookings with known numbers to the demo club, then checks what the panel,
// activity and room commands answer. Tests that list a panel first send 60000, which loads the
// screen's configuration, and then 60001 with the panel's number. Three panels serve as cases:
// 5060 shows today, 5061 the seven days from tomorrow, and 5062 only two activities. Most requests
// pass through the HTTP front, but an unreadable "type" and the concurrent reloads go directly to
// the session's Executer. Added classes are deleted at the end so that counts made by other tests
// still hold.
class PlanningTV : public test::SuitePlanningTV {
 protected:
  // Sends from the address that a plain Commande uses too, so it reaches the session whose
  // configuration the test loaded. The whole reply is returned, and callers look into "data"
  // themselves.
  ordered_json Panneau(std::int64_t idPanneau) {
    ordered_json c{{"type", 60001}, {"idPanel", idPanneau}};
    return Commande(c, "127.0.0.1");
  }

  // Adds to a day number, so month and year ends need no care: from 31 January, 1 gives 1
  // February.
  static std::string JourDans(int jours) {
    return TexteDate(DateHeure(DateHeure::Maintenant().Jour().Jours() + jours));
  }
};

TEST_F(PlanningTV, PanelPeriodChoosesTheDays) {
  ASSERT_EQ(Commande(60000)["idErreur"], 0);
  // Late today, on the seventh day after it and on the eighth.
  Base().Executer({
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_IDEMP, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, "
      "PLAN_CREATION_IDCTR) VALUES (9200, 5034, 5020, 3020, DATEADD(1380 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), "
      "DATEADD(1425 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), 2, 1001)",
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) "
      "VALUES (9201, 5034, 5020, DATEADD(600 MINUTE TO CAST(CURRENT_DATE + 7 AS TIMESTAMP)), "
      "DATEADD(660 MINUTE TO CAST(CURRENT_DATE + 7 AS TIMESTAMP)), 20, 1001)",
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) "
      "VALUES (9202, 5034, 5020, DATEADD(600 MINUTE TO CAST(CURRENT_DATE + 8 AS TIMESTAMP)), "
      "DATEADD(660 MINUTE TO CAST(CURRENT_DATE + 8 AS TIMESTAMP)), 20, 1001)",
  });

  const ordered_json aujourdhui = Panneau(5060);
  ASSERT_EQ(aujourdhui["idErreur"], 0) << aujourdhui.dump();
  const ordered_json& jour = aujourdhui["data"];
  ASSERT_EQ(jour.size(), 7u);  // the demo's six and ours
  for (const auto& c : jour) EXPECT_EQ(c["date"], JourDans(0)) << c.dump();
  for (std::size_t i = 1; i < jour.size(); ++i) {
    // Times are zero-padded, so comparing them as text follows the clock: "09:00:00" comes before
    // "10:00:00".
    EXPECT_LE(jour[i - 1]["startHour"].get<std::string>(), jour[i]["startHour"].get<std::string>());
  }
  const ordered_json& tard = jour.back();
  // 1380 minutes after midnight is 23:00:00 and 1425 is 23:45:00, hence a duration of 45.
  // Comparing the dumped text also fixes the key order, and that "taken" and "duration" are
  // strings while "totalPlaces" is a number.
  EXPECT_EQ(tard.dump(),
            R"({"id":9200,"totalPlaces":2,"taken":"0","date":")" + JourDans(0) +
                R"(","startHour":"23:00:00","endHour":"23:45:00","duration":"45","coachName":"Karim",)"
                R"("roomId":5020,"roomName":"Studio 1","activityId":5034})");

  const ordered_json semaine = Panneau(5061);
  std::set<std::string> jours;
  std::set<std::int64_t> ids;
  for (const auto& c : semaine["data"]) {
    jours.insert(c["date"].get<std::string>());
    ids.insert(c["id"].get<std::int64_t>());
  }
  // The window runs from today + 1 to today + 7, both included: class 9201 on day 7 is in, 9202 on
  // day 8 is out, and today is absent.
  EXPECT_EQ(jours.size(), 7u);
  EXPECT_FALSE(jours.count(JourDans(0)));
  EXPECT_TRUE(jours.count(JourDans(1)));
  EXPECT_TRUE(ids.count(9201));
  EXPECT_FALSE(ids.count(9202));

  // Only its activities; none of them is ours.
  const ordered_json velo = Panneau(5062);
  // Without this check an empty list would pass the loop below unnoticed.
  ASSERT_FALSE(velo["data"].empty());
  for (const auto& c : velo["data"]) {
    const auto tache = c["activityId"].get<std::int64_t>();
    EXPECT_TRUE(tache == 5032 || tache == 5033) << c.dump();
  }
  Base().Executer({"DELETE FROM PLANNING WHERE PLAN_ID IN (9200, 9201, 9202)"});
}

TEST_F(PlanningTV, TakenCountsOnlyLiveConfirmedPlacesAndDeletedOrForeignSlotsAreHidden) {
  ASSERT_EQ(Commande(60000)["idErreur"], 0);
  Base().Executer({
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) "
      "VALUES (9210, 5034, 5020, DATEADD(1390 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), "
      "DATEADD(1400 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), 3, 1001)",
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_CREATION_IDCTR, "
      "PLAN_SUPPRIME) VALUES (9211, 5034, 5020, DATEADD(1390 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), "
      "DATEADD(1400 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), 1001, -1)",
      "INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_CREATION_IDCTR) "
      "VALUES (9212, 5034, 5020, DATEADD(1390 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), "
      "DATEADD(1400 MINUTE TO CAST(CURRENT_DATE AS TIMESTAMP)), 2002)",
      // Two places taken, one cancelled, and the newcomer who finds the slot full waits.
      "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE) "
      "VALUES (9210, 1000, 'MARTIN Léa', 2)",
      "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_ANNULATION_DATE) "
      "VALUES (9210, 1001, 'DUBOIS Karim', 1, CURRENT_TIMESTAMP)",
      "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE) "
      "VALUES (9210, 1002, 'LEROY Sophie', 2)",
  });
  const ordered_json r = Panneau(5060);
  std::vector<ordered_json> nos;
  for (const auto& c : r["data"]) {
    // The panel lists the demo's classes of the day as well, so only the numbers added here are
    // kept.
    if (const auto id = c["id"].get<std::int64_t>(); id >= 9210 && id <= 9212) nos.push_back(c);
  }
  // Of three classes at the same hour one remains: 9211 is marked deleted, and 9212 carries 2002
  // in PLAN_CREATION_IDCTR where the listed ones have 1001.
  ASSERT_EQ(nos.size(), 1u) << r.dump();
  EXPECT_EQ(nos[0]["id"], 9210);
  // The bookings ask for 2 + 1 + 2 = 5 places. The cancelled 1 no longer counts, and the last 2 do
  // not fit in the single place left of 3, so they wait and 2 are taken.
  EXPECT_EQ(nos[0]["taken"], "2");
  EXPECT_EQ(nos[0]["totalPlaces"], 3);
  // The class was inserted without PLAN_IDEMP, so there is no coach to name.
  EXPECT_TRUE(nos[0]["coachName"].is_null());
  // The bookings queued changes too, and with the event off nothing else clears them.
  Base().Executer({"DELETE FROM PLANNING WHERE PLAN_ID IN (9210, 9211, 9212)", "DELETE FROM T_PLANNING_TV"});
}

TEST_F(PlanningTV, ListsAndUnknownCommands) {
  const ordered_json activites = Commande(60002);
  ASSERT_EQ(activites["idErreur"], 0);
  // Every activity of the club, whether or not a panel shows it.
  int taches = 0;
  *Base().Ouvrir() << "SELECT COUNT(*) FROM PLANNING_TACHE", soci::into(taches);
  // Guards the comparison below, which would also hold if both the table and the list were empty.
  ASSERT_GE(taches, 6);
  ASSERT_EQ(activites["activities"].size(), static_cast<std::size_t>(taches));
  for (const auto& a : activites["activities"]) {
    if (a["id"] == 5030) {
      EXPECT_EQ(a.dump(), R"({"name":"Yoga","id":5030,"color":")" + CouleurHTML(3308846) + "\"}");
    }
  }
  const ordered_json salles = Commande(60003);
  EXPECT_EQ(salles["type"], 60003);
  ASSERT_EQ(salles["rooms"].size(), 3u);
  // 60004 marks the changes pushed to browsers; sent as a command it is unknown and gets 106.
  EXPECT_EQ(Commande(60004), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 106}, {"type", 60004}}));
  EXPECT_EQ(Commande(65000)["idErreur"], 106);
  // The front routes by "type": an unreadable one only reaches the session directly, and reads
  // as it reads for every application.
  const ordered_json r = ordered_json::parse(EcranDe("127.0.0.1")->Executer({{"type", "six"}}));
  EXPECT_EQ(r["idErreur"], 106);
  EXPECT_EQ(r["type"], -1);
  // A panel the screen does not have gives no window to list.
  ordered_json inconnu{{"type", 60001}, {"idPanel", 777}};
  // 107 tells a panel that cannot be found from a command that is unknown, 106; leaving out
  // "idPanel" gives 107 as well.
  EXPECT_EQ(Commande(inconnu)["idErreur"], 107);
  ordered_json sans{{"type", 60001}};
  EXPECT_EQ(Commande(sans)["idErreur"], 107);
}

TEST_F(PlanningTV, ReloadsNeverShowAHalfBuiltPanelList) {
  ASSERT_EQ(Commande(60000)["idErreur"], 0);
  auto ecran = EcranDe("127.0.0.1");
  std::atomic<bool> fini{false};
  std::atomic<int> fautes{0};
  std::thread recharge([&] {
    for (int i = 0; i < 25; ++i) {
      // The threads only count faults, and the single check comes after both have ended.
      if (ordered_json::parse(ecran->Executer({{"type", 60000}}))["idErreur"] != 0) ++fautes;
    }
    fini = true;
  });
  std::thread lecteur([&] {
    while (!fini) {
      // Both conditions below read this one list, so a reload in between must leave it whole and
      // not alter it in place.
      const auto liste = ecran->ListePanneaux();
      // The size is tested first, so the third panel is read only when it exists.
      if (liste->size() != 3 || (*liste)[2].lstTache.size() != 2) ++fautes;
      const ordered_json r = ordered_json::parse(ecran->Executer({{"type", 60001}, {"idPanel", 5062}}));
      if (r["idErreur"] != 0) ++fautes;
    }
  });
  // `fini` is set after the 25th reload, so the reader ends by itself soon after this join.
  recharge.join();
  lecteur.join();
  EXPECT_EQ(fautes, 0);
}

}  // namespace
}  // namespace valdrix
