// The pushed messages: envelope first, payload keys in their order, the planning TV's two
// "type" keys.

#include "push/push_messages.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// Whole strings are compared, so a moved key fails the test even though the JSON would mean the
// same. ordered_json keeps insertion order, where the default nlohmann type would sort the keys by
// name. With an empty member list the envelope closes straight after the type, with no trailing
// comma.
TEST(MessagesPoussee, EnvelopeThenMembersInOrder) {
  ordered_json membre = ordered_json::object();
  membre["id"] = 1000;
  membre["nom"] = "MARTIN \"L\"";
  membre["prenom"] = "Léa";
  EXPECT_EQ(MessagePoussee("192.168.1.5", POUSSEE_CARTE_BORNE, MembresDe(membre)),
            R"({"idSession":"192.168.1.5","idErreur":0,"type":30070,"id":1000,"nom":"MARTIN \"L\"","prenom":"Léa"})");
  EXPECT_EQ(MessagePoussee("x", POUSSEE_CARTE_BORNE, {}), R"({"idSession":"x","idErreur":0,"type":30070})");
}

// The optional decides the answer: nullopt gives accessAuthorized false and nothing after it,
// while a client object gives true followed by the client's own members.
TEST(MessagesPoussee, InstantPlanningCard) {
  EXPECT_EQ(MessagePoussee("a", POUSSEE_CARTE_ACCES, MembresAcces(std::nullopt)),
            R"({"idSession":"a","idErreur":0,"type":50005,"accessAuthorized":false})");
  ordered_json client = ordered_json::object();
  client["id"] = 7;
  client["nom"] = "N";
  EXPECT_EQ(MessagePoussee("a", POUSSEE_DEMONSTRATION_ACCES, MembresAcces(client)),
            R"({"idSession":"a","idErreur":0,"type":59999,"accessAuthorized":true,"id":7,"nom":"N"})");
}

TEST(MessagesPoussee, PlanningTvCarriesTypeTwiceAndTheChangeKindWins) {
  TEnr_ChangementPlanning c;
  c.idUser = 1000;
  // A null photo is still written, as "photo":null, unlike a missing name, which drops its key
  // altogether.
  c.photo = nullptr;
  c.idPlanning = 5;
  c.idTask = 6;
  c.places = 1;
  c.iType = 0;
  c.name = "MARTIN Léa";
  c.activity = "Yoga";
  c.startHour = "18:30:00";
  c.date = "12-03-2025";
  const std::string change = MessagePoussee("tv", POUSSEE_CHANGEMENT_PLANNING, MembresChangementPlanning(c, POUSSEE_CHANGEMENT_PLANNING));
  EXPECT_EQ(change,
            R"({"idSession":"tv","idErreur":0,"type":60004,"idUser":1000,"photo":null,"idPlanning":5,)"
            R"("idTask":6,"places":1,"type":0,"name":"MARTIN Léa","activity":"Yoga","startHour":"18:30:00",)"
            R"("date":"12-03-2025"})");
  // A standard parser keeps the last "type": the change kind, not the command code.
  EXPECT_EQ(nlohmann::json::parse(change)["type"], 0);

  c.iType = 1;
  // The code is passed twice: once for the envelope's type, once to choose the member order. Here
  // the name follows the photo, while in the change message above it comes after the second
  // "type".
  const std::string test = MessagePoussee("tv", POUSSEE_TEST_PLANNING, MembresChangementPlanning(c, POUSSEE_TEST_PLANNING));
  EXPECT_EQ(test,
            R"({"idSession":"tv","idErreur":0,"type":69999,"idUser":1000,"photo":null,"name":"MARTIN Léa",)"
            R"("idPlanning":5,"idTask":6,"places":1,"type":1,"activity":"Yoga","startHour":"18:30:00",)"
            R"("date":"12-03-2025"})");
  EXPECT_EQ(nlohmann::json::parse(test)["type"], 1);
  // The test's cancellations have no name.
  c.name.reset();
  EXPECT_EQ(MessagePoussee("tv", POUSSEE_TEST_PLANNING, MembresChangementPlanning(c, POUSSEE_TEST_PLANNING))
                .find("\"name\""),
            std::string::npos);
}

}  // namespace
}  // namespace valdrix
