// Guessing codes on the web space, through the real HTTP server: failed log-ins counted per
// member and per outside address, recovery mails per member, stored sessions that expire, and
// recovery refused while the club has no page for choosing a code.

#include "webspace_fixture.hpp"

#include <functional>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

constexpr const char* CHEMIN_JSON = "/APPLICATION/SERVEURWEB/json";

class TentativesWeb : public SuiteServeurWeb {
 protected:
  // A command from `source`: 127.0.0.1 is in the club, 127.0.0.2 outside it.
  ordered_json CommandeDepuis(const std::string& source, const ordered_json& commande) {
    const auto r = test::EnvoyerDepuis(source, Port(), test::http::verb::post, CHEMIN_JSON, EcrireJSON(commande),
                                       {{"Content-Type", "application/json"}});
    EXPECT_EQ(r.result_int(), 200);
    return ordered_json::parse(r.body());
  }
  int Mails(const std::string& adresse) {
    return Valeur<int>("SELECT COUNT(*) FROM CLIENTS_EMAIL WHERE CEMA_ADRESSE = '" + adresse + "'");
  }
};

ordered_json ParEmail(const std::string& email, const std::string& code) {
  return {{"type", 20001}, {"email", email}, {"code", code}};
}
ordered_json ParNumero(long long id, const std::string& code) {
  return {{"type", 20001}, {"email", ""}, {"idClient", id}, {"code", code}};
}

TEST_F(TentativesWeb, FiveFailuresForOneMemberRefuseEvenTheRightCode) {
  struct Cas {
    const char* nom;
    std::function<ordered_json(int essai)> echec;  // the i-th wrong attempt
    ordered_json bonne;                            // the member's right log-in
  };
  const std::vector<Cas> cas{
      {"by e-mail, in any case", [](int i) { return ParEmail(i % 2 ? "LEA.MARTIN@example.org" : "lea.martin@example.org", "000" + std::to_string(i)); },
       ParEmail("lea.martin@example.org", "1234")},
      {"by number", [](int i) { return ParNumero(1004, "99" + std::to_string(i)); }, ParNumero(1004, "2468")},
      // The lookup takes the number when the e-mail matches nobody: new e-mails gain nothing.
      {"by number behind changing e-mails",
       [](int i) {
         ordered_json c = ParNumero(1001, "11" + std::to_string(i));
         c["email"] = "leurre" + std::to_string(i) + "@example.org";
         return c;
       },
       ParNumero(1001, "5678")},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Commande(c.echec(i))["idErreur"], 102);
    const auto r = Commande(c.bonne);
    EXPECT_EQ(r["idErreur"], 102);
    EXPECT_EQ(r["idClient"], -1);
    // Answered like any wrong code.
    EXPECT_EQ(r["phoneStatus"], 1);
  }
  // Somebody else is not touched.
  EXPECT_EQ(Commande(ParEmail("sophie.leroy@example.org", "abc"))["idErreur"], 0);
  EXPECT_NE(JournalErreurs().find("ServeurWeb.Identification: trop d'échecs (email:LEA.MARTIN@EXAMPLE.ORG)"),
            std::string::npos) << JournalErreurs();
  EXPECT_NE(JournalErreurs().find("(numero:1004), tentatives refusées pendant 60 s"), std::string::npos);
}

TEST_F(TentativesWeb, ASuccessStartsTheMemberAfresh) {
  for (int tour = 0; tour < 3; ++tour) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Commande(ParEmail("lea.martin@example.org", "0000"))["idErreur"], 102);
    EXPECT_EQ(Commande(ParEmail("lea.martin@example.org", "1234"))["idErreur"], 0) << "round " << tour;
  }
}

TEST_F(TentativesWeb, FiftyFailuresFromOneOutsideAddressRefuseEveryMemberFromThere) {
  // Many members behind one address: different people, each failing once or twice.
  for (int i = 0; i < 49; ++i) {
    EXPECT_EQ(CommandeDepuis("127.0.0.2", ParEmail("membre" + std::to_string(i % 25) + "@example.org", "0000"))["idErreur"], 102);
  }
  // A member's success from there does not wash the address's failures.
  EXPECT_EQ(CommandeDepuis("127.0.0.2", ParEmail("karim.dubois@example.org", "5678"))["idErreur"], 0);
  EXPECT_EQ(CommandeDepuis("127.0.0.2", ParEmail("inconnu@example.org", "0000"))["idErreur"], 102);
  const auto refusee = CommandeDepuis("127.0.0.2", ParEmail("lea.martin@example.org", "1234"));
  EXPECT_EQ(refusee["idErreur"], 102);
  EXPECT_EQ(refusee["idClient"], -1);
  EXPECT_NE(JournalErreurs().find("trop d'échecs (adresse 127.0.0.2)"), std::string::npos) << JournalErreurs();
  // Lea herself is not refused: from the club's network she logs in.
  EXPECT_EQ(CommandeDepuis("127.0.0.1", ParEmail("lea.martin@example.org", "1234"))["idErreur"], 0);
  // The club's own network is never counted as one caller.
  for (int i = 0; i < 60; ++i) Commande(ParEmail("client" + std::to_string(i) + "@example.org", "0000"));
  EXPECT_EQ(Commande(ParEmail("sophie.leroy@example.org", "abc"))["idErreur"], 0);
}

TEST_F(TentativesWeb, RecoveryMailsAtMostThreeAnHourPerMember) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Commande({{"type", 20401}, {"email", "lea.martin@example.org"}})["idErreur"], 0) << JournalErreurs();
  }
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "LEA.MARTIN@example.org"}})["idErreur"], 9);
  EXPECT_EQ(Mails("lea.martin@example.org"), 3);
  EXPECT_EQ(Mails("LEA.MARTIN@example.org"), 0);
  // Another member still gets theirs.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "karim.dubois@example.org"}})["idErreur"], 0);
}

TEST_F(TentativesWeb, RecoveryAnswersAMemberAndAStrangerAlike) {
  // Whoever asks gets the same answers, request after request, up to the hourly limit and past
  // it: only the member's mails are queued.
  const std::vector<std::string> adresses{"sophie.leroy@example.org", "inconnue@example.org",
                                          std::string(120, 'x') + "@example.org"};
  std::vector<std::vector<int>> reponses;
  for (const std::string& adresse : adresses) {
    std::vector<int> r;
    for (int i = 0; i < 4; ++i) r.push_back(Commande({{"type", 20401}, {"email", adresse}})["idErreur"]);
    reponses.push_back(r);
  }
  for (const auto& r : reponses) EXPECT_EQ(r, (std::vector<int>{0, 0, 0, 9}));
  EXPECT_EQ(Mails(adresses[0]), 3);
  EXPECT_EQ(Mails(adresses[1]), 0);
  EXPECT_EQ(Mails(adresses[2]), 0);
}

TEST_F(TentativesWeb, RecoveryIsRefusedWhileNoPageIsConfigured) {
  Arreter();
  reglages_->sPageCode.clear();
  Demarrer();
  const auto r = Commande({{"type", 20401}, {"email", "sophie.leroy@example.org"}});
  EXPECT_EQ(r["idErreur"], 9);
  // The refusal does not depend on the address.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "inconnue@example.org"}})["idErreur"], 9);
  EXPECT_EQ(Mails("sophie.leroy@example.org"), 0);
  EXPECT_TRUE(Existe("SELECT CLI_ID FROM CLIENTS WHERE CLI_ID = 1002 AND CLI_RECOVER_HASH IS NULL"));
  EXPECT_NE(JournalErreurs().find("ServeurWeb.DemandeDeCode: aucune page pour choisir un nouveau code"),
            std::string::npos) << JournalErreurs();
}

TEST_F(TentativesWeb, StoredSessionsUnusedForThirtyDaysAreNotRestored) {
  struct Cas {
    int jours;  // since the stored session was last used
    bool restauree;
  };
  for (const Cas& c : {Cas{29, true}, Cas{30, true}, Cas{31, false}, Cas{400, false}}) {
    SCOPED_TRACE(c.jours);
    const std::string session = Connecter("lea.martin@example.org", "1234");
    Base().Executer({"UPDATE VALDRIX_SESSION SET VLSE_DERNIERE_CONNEXION = DATEADD(DAY, -" + std::to_string(c.jours) +
                     ", CURRENT_DATE) WHERE VLSE_IDSESSION = '" + session + "'"});
    // The server forgot its sessions; the browser comes back with its identifier.
    Arreter();
    Demarrer();
    const auto r = Commande({{"type", 21009}, {"idSession", session}});
    EXPECT_EQ(r["idClient"], c.restauree ? 1000 : -1);
    EXPECT_EQ(r["idSession"] == session, c.restauree);
    // An expired row is cleaned away.
    EXPECT_EQ(Existe("SELECT VLSE_ID FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" + session + "'"), c.restauree);
  }
}

}  // namespace
}  // namespace valdrix
