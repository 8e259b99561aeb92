// Guessing codes at the kiosks, through the real HTTP server: failed log-ins are counted per
// member across every kiosk, never per kiosk address.

#include "kiosk_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;

class BorneTentatives : public test::SuiteBorne {};

ordered_json Connexion(const std::string& identifiant, const std::string& code) {
  return ordered_json{{"type", 30001}, {"email", identifiant}, {"code", code}};
}

TEST_F(BorneTentatives, FiveFailuresForOneMemberRefuseEvenTheRightCode) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Commande(Connexion("1000", "000" + std::to_string(i)))["idErreur"], 101);
  // The same member by a number written otherwise is the same member.
  const ordered_json refusee = Commande(Connexion("01000", "1234"));
  EXPECT_EQ(refusee, (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 101}, {"type", 30001}}));
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, -1);
  EXPECT_NE(JournalErreurs().find("Borne.ConnexionClient: trop d'échecs (numero:1000)"), std::string::npos)
      << JournalErreurs();
  // Another member at the same kiosk, and by e-mail, is not touched.
  EXPECT_EQ(Commande(Connexion("karim.dubois@example.org", "5678"))["idErreur"], 0);

  // A success starts the member afresh.
  for (int tour = 0; tour < 2; ++tour) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Commande(Connexion("Karim.Dubois@example.org", "0000"))["idErreur"], 101);
    EXPECT_EQ(Commande(Connexion("karim.dubois@example.org", "5678"))["idErreur"], 0) << "round " << tour;
  }
}

}  // namespace
}  // namespace valdrix
