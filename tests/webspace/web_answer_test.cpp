// The answer envelope of the web space.

#include "webspace/web_answer.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// Compares the text from ConstruireReponse character by character, so the order of members counts
// as much as their values. Error 0 gives "ok", other numbers "ko", and the payload follows the
// envelope in its own order.
TEST(ConstruireReponse, MembersInOrderThenThePayload) {
  nlohmann::ordered_json charge = nlohmann::ordered_json::object();
  charge["fiche"] = {{"nom", "MARTIN \"L\""}};
  charge["code"] = "X";
  EXPECT_EQ(ConstruireReponse("ABC", 1000, 0, 16, charge),
            R"({"status":"ok","idErreur":0,"idSite":null,"idSession":"ABC","idClient":1000,"type":16,)"
            R"("fiche":{"nom":"MARTIN \"L\""},"code":"X"})");
  EXPECT_EQ(ConstruireReponse("", -1, 102, 20001, nlohmann::ordered_json::object()),
            R"({"status":"ko","idErreur":102,"idSite":null,"idSession":"","idClient":-1,"type":20001})");
}

// idClient 7 and status "ok" give way to 1 and "ko"; only x gets through.
TEST(ConstruireReponse, APayloadCannotOverwriteTheEnvelope) {
  nlohmann::ordered_json charge = {{"idClient", 7}, {"status", "ok"}, {"x", 1}};
  EXPECT_EQ(ConstruireReponse("S", 1, 5, 2, charge),
            R"({"status":"ko","idErreur":5,"idSite":null,"idSession":"S","idClient":1,"type":2,"x":1})");
}

}  // namespace
}  // namespace valdrix
