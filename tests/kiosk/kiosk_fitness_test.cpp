// The kiosk's fitness-test commands through the real HTTP server: the member logged in is the
// one whose record is shown, each answer carries its command's number and the function's code.

#include "kiosk_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;

class FitnessBorne : public test::SuiteBorne {};

TEST_F(FitnessBorne, TheMemberLoggedInSeesAndChangesTheirOwnRecord) {
  // Nobody logged in: the catalogue answers, a record does not.
  EXPECT_EQ(Commande(30090)["idErreur"], 0);
  EXPECT_EQ(Commande(30093)["idErreur"], 107);

  Connecter("lea.martin@example.org", "1234");
  struct Cas {
    ordered_json commande;
    std::string membre;  // a member of the payload
  };
  const std::vector<Cas> cas{
      {{{"type", 30090}}, "units"},
      {{{"type", 30091}}, "groups"},
      {{{"type", 30092}}, "parameters"},
      {{{"type", 30093}}, "height"},
      {{{"type", 30094}, {"testID", 5010}}, "measures"},
      {{{"type", 30095}, {"years", "2024"}}, "2024"},
      {{{"type", 30098}, {"testA", 5010}, {"testB", 5020}}, "otherOtvs"},
  };
  for (const Cas& c : cas) {
    const ordered_json r = Commande(c.commande);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    EXPECT_EQ(r["type"], c.commande["type"]) << r.dump();
    EXPECT_TRUE(r.contains(c.membre)) << r.dump();
  }
  EXPECT_EQ(Commande(30093)["height"], 168);
  EXPECT_EQ(Commande(ordered_json{{"type", 30096}, {"height", 169}})["idErreur"], 0);
  EXPECT_EQ(Commande(30093)["height"], 169);
  EXPECT_EQ(Commande(ordered_json{{"type", 30097}, {"otvId", 0}, {"desiredValue", 58}})["idErreur"], 0);
  // A kiosk member is not staff: another member's record stays closed.
  EXPECT_EQ(Commande(ordered_json{{"type", 30093}, {"idClient", 1004}})["idErreur"], 107);
  EXPECT_EQ(Commande(ordered_json{{"type", 30097}, {"otvId", 0}})["idErreur"], 107);
}

}  // namespace
}  // namespace valdrix
