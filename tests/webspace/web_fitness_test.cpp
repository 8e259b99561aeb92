// The fitness-test and training commands through the real HTTP server: what a member's web
// space sends, answered under the command's number with the shared functions' codes unchanged,
// and the session's person deciding whose record may be read.

#include "webspace_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

class FitnessWeb : public SuiteServeurWeb {
 protected:
  ordered_json Sur(const std::string& session, ordered_json commande) {
    commande["idSession"] = session;
    return Commande(commande);
  }
};

TEST_F(FitnessWeb, AMembersOwnRecordUnderTheCommandsNumber) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  struct Cas {
    ordered_json commande;
    std::string membre;  // a member of the payload
  };
  const std::vector<Cas> cas{
      {{{"type", 23090}}, "units"},
      {{{"type", 23093}}, "height"},
      {{{"type", 23094}, {"testID", 5020}}, "measures"},
      {{{"type", 23095}, {"years", {2024}}}, "2024"},
      {{{"type", 23098}, {"testA", 5010}, {"testB", 5020}}, "measures"},
      {{{"type", 23101}}, "workouts"},
      {{{"type", 23102}, {"id", 5240}}, "exercises"},
  };
  for (const Cas& c : cas) {
    const ordered_json r = Sur(lea, c.commande);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    EXPECT_EQ(r["type"], c.commande["type"]) << r.dump();
    EXPECT_TRUE(r.contains(c.membre)) << r.dump();
  }
  EXPECT_EQ(Sur(lea, {{"type", 23093}})["height"], 168);
  // The session's current values are what a profile change is judged by: her own height adds
  // nothing, a new one is measured.
  const auto tailles = [&] { return Valeur<long long>("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDTPAR = 18"); };
  const long long avant = tailles();
  EXPECT_EQ(Sur(lea, {{"type", 23096}, {"height", 168}})["idErreur"], 0);
  EXPECT_EQ(tailles(), avant);
  EXPECT_EQ(Sur(lea, {{"type", 23096}, {"height", 170}})["idErreur"], 0);
  EXPECT_EQ(tailles(), avant + 1);
}

TEST_F(FitnessWeb, CodesPassUnchangedAndOnlyStaffReadAnotherMember) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  // The functions' own codes, not the web space's planning mapping.
  EXPECT_EQ(Sur(lea, {{"type", 23097}, {"otvId", 0}, {"desiredValue", "beaucoup"}})["idErreur"], 114);
  EXPECT_EQ(Sur(lea, {{"type", 23094}})["idErreur"], 107);
  // Paul's record is not hers.
  EXPECT_EQ(Sur(lea, {{"type", 23093}, {"idClient", 1004}})["idErreur"], 107);
  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  const ordered_json paul = Sur(karim, {{"type", 23093}, {"idClient", 1004}});
  EXPECT_EQ(paul["idErreur"], 0) << paul.dump();
  EXPECT_EQ(paul["height"], 181);

  // Nobody logged in: the member's commands are refused, the catalogue is open.
  const std::string anonyme = Commande({{"type", 20013}})["idSession"].get<std::string>();
  EXPECT_EQ(Sur(anonyme, {{"type", 23093}})["idErreur"], 1);
  const ordered_json exercices = Sur(anonyme, {{"type", 23099}, {"machineNumber", 12}});
  EXPECT_EQ(exercices["idErreur"], 0);
  EXPECT_EQ(exercices["exercises"].size(), 2u);
  EXPECT_EQ(Sur(anonyme, {{"type", 23103}, {"idWorkout", 5240}})["idErreur"], 107);
}

}  // namespace
}  // namespace valdrix
