// Log-in, code recovery and the e-mail presence test through the real HTTP server.

#include "webspace/web_login.hpp"

#include "db/personal_code.hpp"
#include "webspace_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

// Each test posts commands to a running server, then compares the error code in the answer with
// what the database now holds. Sent mails are observed as rows queued in CLIENTS_EMAIL: SetUp
// notes the highest identifier present, and Mails returns just the rows above it, so mails already
// in the table do not disturb the counts. Recovery tokens are read straight from the person's row
// and looked for in the mail's link.
class ConnexionWeb : public SuiteServeurWeb {
 protected:
  void SetUp() override {
    SuiteServeurWeb::SetUp();
    // MAX over an empty table is NULL; COALESCE turns it into 0, so every later mail counts as
    // new.
    dernierMail_ = Valeur<long long>("SELECT COALESCE(MAX(CEMA_ID), 0) FROM CLIENTS_EMAIL");
  }

  // The mails queued by the test, oldest first: address, subject, body, member.
  struct Mail {
    std::string adresse, sujet, corps;
    long long idClient = 0;
  };
  std::vector<Mail> Mails() {
    auto sql = Base().Ouvrir();
    std::vector<Mail> mails;
    soci::rowset<soci::row> lignes = (sql->prepare << "SELECT CEMA_ID, CEMA_ADRESSE, CEMA_SUJET, CEMA_IDCLI "
                                                      "FROM CLIENTS_EMAIL WHERE CEMA_ID > :dernier ORDER BY CEMA_ID",
                                      soci::use(dernierMail_));
    // Filled in step with mails, so that ids[i] is the key of mails[i] when the second loop
    // fetches the bodies.
    std::vector<long long> ids;
    for (const soci::row& r : lignes) {
      Mail m;
      ids.push_back(r.get<long long>(0));
      m.adresse = r.get<std::string>(1);
      m.sujet = r.get<std::string>(2);
      m.idClient = r.get<long long>(3);
      mails.push_back(m);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      soci::blob corps(*sql);
      *sql << "SELECT CEMA_MESSAGE FROM CLIENTS_EMAIL WHERE CEMA_ID = :id", soci::use(ids[i]), soci::into(corps);
      // The string must have the blob's length before the read, which writes straight into its
      // buffer. An empty body stays an empty string and is not read.
      mails[i].corps.resize(corps.get_len());
      if (!mails[i].corps.empty()) corps.read(0, mails[i].corps.data(), mails[i].corps.size());
    }
    return mails;
  }
  long long dernierMail_ = 0;

  // Looks in CLIENTS only. A web prospect's token is in INTERNET_CLIENTS and needs its own query.
  std::string Jeton(long long id) {
    return Valeur<std::string>("SELECT CLI_RECOVER_HASH FROM CLIENTS WHERE CLI_ID = " + std::to_string(id));
  }
};

TEST_F(ConnexionWeb, LogInByEmailOrByIdentifier) {
  // Spaces around the address and its case do not matter. The short number 1 is run as 20001 but
  // answered as 1.
  auto r = Commande({{"type", 1}, {"email", " Lea.Martin@Example.org "}, {"code", "1234"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["type"], 1);
  EXPECT_EQ(r["idClient"], 1000);
  // A member who gave no phone code gets no payload.
  EXPECT_EQ(r.size(), 6u) << r.dump();
  const std::string session = r["idSession"];
  // The identifier handed to the browser is the key of the stored row. VLSE_IDEMP is NULL because
  // this member is not an employee.
  EXPECT_TRUE(Existe("SELECT VLSE_ID FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" + session +
                     "' AND VLSE_PROGRAMME = 2 AND VLSE_IDCLI = 1000 AND VLSE_IDEMP IS NULL AND "
                     "VLSE_DERNIERE_CONNEXION = CURRENT_DATE"));

  // With an empty e-mail the member is found by number, which may arrive as text.
  r = Commande({{"type", 20001}, {"email", ""}, {"idClient", "1000"}, {"code", "1234"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idClient"], 1000);
  // The employee's stored row names the employee too.
  r = Commande({{"type", 20001}, {"email", "karim.dubois@example.org"}, {"code", "5678"}});
  EXPECT_TRUE(Existe("SELECT VLSE_ID FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" +
                     r["idSession"].get<std::string>() + "' AND VLSE_IDEMP = 3020"));
}

TEST_F(ConnexionWeb, MalformedLogInsAreRefusedBeforeTheDatabase) {
  struct Cas {
    ordered_json commande;
    int idErreur;
  };
  // 101 means that the address, number or code is absent or unusable, 102 that a usable pair opens
  // nothing. Thus "1000 OR 1=1" is not cut down to 1000 and gives 101, while a code of 100000
  // characters is just a wrong code. Four cases answer 102 for the same member; after five
  // failures even the right code would, so further ones would prove little about their own input.
  for (const Cas& c : {Cas{{{"email", "pas-un-email"}, {"code", "1234"}}, 101},
                       Cas{{{"email", "' OR 1=1 --@x.fr"}, {"code", "1234"}}, 101},
                       Cas{{{"email", "lea.martin@example.org"}}, 101},
                       Cas{{{"email", "lea.martin@example.org"}, {"code", "  "}}, 101},
                       Cas{{{"code", "1234"}}, 101},
                       Cas{{{"email", ordered_json::array({1})}, {"code", "1234"}}, 101},
                       Cas{{{"email", "lea.martin@example.org"}, {"code", "12345"}}, 102},
                       Cas{{{"email", "lea.martin@example.org"}, {"code", "' OR '1'='1"}}, 102},
                       Cas{{{"idClient", "1000 OR 1=1"}, {"code", "1234"}}, 101},
                       Cas{{{"email", std::string(100000, 'a') + "@example.org"}, {"code", "1234"}}, 102},
                       Cas{{{"email", "lea.martin@example.org"}, {"code", std::string(100000, 'x')}}, 102},
                       // Somebody who knows the stored digest cannot use it as the code.
                       Cas{{{"email", "lea.martin@example.org"}, {"code", MD5Texte("1234")}}, 102}}) {
    ordered_json commande = c.commande;
    commande["type"] = 20001;
    const auto r = Commande(commande);
    EXPECT_EQ(r["idErreur"], c.idErreur) << c.commande.dump().substr(0, 100);
    EXPECT_EQ(r["idClient"], -1);
  }
  // The member count is unchanged, so no text sent above ran as SQL that added or removed members.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS"), 6);
}

TEST_F(ConnexionWeb, ClearCodesOpenOldMemberRecordsButNotWebProspects) {
  // Sophie LEROY's record still holds "abc" in clear: any case opens it.
  auto r = Commande({{"type", 20001}, {"email", "sophie.leroy@example.org"}, {"code", "ABC"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idClient"], 1002);
  // Noah GIRARD registered on the web with a code in clear: refused.
  r = Commande({{"type", 20001}, {"email", "noah.girard@example.org"}, {"code", "xyz"}});
  EXPECT_EQ(r["idErreur"], 102);
  // Emma PETIT, web prospect with a digest: in, with the phone members.
  r = Commande({{"type", 20001}, {"email", "emma.petit@example.org"}, {"code", "7890"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idClient"], 3160);
  EXPECT_EQ(r["phoneStatus"], 1);
  // The presence check comes first because reading a missing key of a non-const JSON object
  // inserts a null, which would satisfy is_null by itself.
  EXPECT_TRUE(r.contains("signKey") && r["signKey"].is_null());
}

TEST_F(ConnexionWeb, PhoneCodeAddsThePhoneMembers) {
  // Without phoneCode the same log-in answers six members only; sending it is what adds
  // phoneStatus and signKey.
  const auto r = Commande({{"type", 20001}, {"email", "lea.martin@example.org"}, {"code", "1234"}, {"phoneCode", "A1"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["phoneStatus"], 1);
  EXPECT_TRUE(r["signKey"].is_null());
}

TEST_F(ConnexionWeb, AFailedLogInLogsOutAndASecondLogInKeepsOneStoredRow) {
  const std::string session = Connecter("lea.martin@example.org", "1234");
  // Logging in again on an open session keeps its identifier and its single stored row.
  auto r = Commande({{"type", 20001}, {"idSession", session}, {"email", "lea.martin@example.org"}, {"code", "1234"}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" + session + "'"), 1);
  // A wrong code on an open session also closes it: the member command 20016 then answers 1, as
  // for somebody not logged in.
  r = Commande({{"type", 20001}, {"idSession", session}, {"email", "lea.martin@example.org"}, {"code", "0000"}});
  EXPECT_EQ(r["idErreur"], 102);
  EXPECT_EQ(r["idClient"], -1);
  EXPECT_EQ(r["phoneStatus"], 1);
  EXPECT_EQ(Commande({{"type", 20016}, {"idSession", session}})["idErreur"], 1);
}

TEST_F(ConnexionWeb, RecoverySendsTheSameTokenForTwoHoursThenANewOne) {
  auto r = Commande({{"type", 401}, {"email", "LEA.MARTIN@example.org"}});
  ASSERT_EQ(r["idErreur"], 0) << JournalErreurs();
  EXPECT_EQ(r["type"], 401);
  const std::string jeton = Jeton(1000);
  EXPECT_EQ(jeton.size(), 36u);
  // The two hours are checked as more than 119 minutes, which leaves a minute for the time between
  // the request and this query.
  EXPECT_TRUE(Existe("SELECT CLI_ID FROM CLIENTS WHERE CLI_ID = 1000 AND CLI_RECOVER_EXPIRATION > "
                     "DATEADD(MINUTE, 119, CURRENT_TIMESTAMP)"));
  // A request made while the token is valid sends it again, so the link in the first mail still
  // works after the second.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "lea.martin@example.org"}})["idErreur"], 0);
  EXPECT_EQ(Jeton(1000), jeton);

  auto mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  const std::string lien = "https://code.essai.example/4242/setPassword?token=" + jeton + "&id=1000";
  // The mail goes to the address as typed in the request, not as spelt in the member's record.
  EXPECT_EQ(mails[0].adresse, "LEA.MARTIN@example.org");
  EXPECT_EQ(mails[1].adresse, "lea.martin@example.org");
  for (const Mail& m : mails) {
    EXPECT_EQ(m.idClient, 1000);
    EXPECT_EQ(m.sujet, "Oxygène Centre-Ville : choisissez votre nouveau code");
    EXPECT_NE(m.corps.find("Bonjour Léa MARTIN,\n"), std::string::npos) << m.corps;
    EXPECT_NE(m.corps.find("ouvrez ce lien : " + lien + "\n"), std::string::npos) << m.corps;
    EXPECT_NE(m.corps.find("L'équipe Oxygène Centre-Ville"), std::string::npos);
    // No percent sign may remain, which shows that the template's placeholders, such as %ETS, were
    // all replaced.
    EXPECT_EQ(m.corps.find('%'), std::string::npos) << m.corps;
  }
  mails.clear();

  // Two hours later the token has expired: a new one.
  Base().Executer({"UPDATE CLIENTS SET CLI_RECOVER_EXPIRATION = DATEADD(MINUTE, -1, CURRENT_TIMESTAMP) WHERE CLI_ID = 1000"});
  // This is the member's third request. A fourth within the hour would answer 9, so another step
  // here needs a different member.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "lea.martin@example.org"}})["idErreur"], 0);
  EXPECT_NE(Jeton(1000), jeton);
  EXPECT_EQ(Jeton(1000).size(), 36u);
  // Tokens and codes stay out of the error log.
  EXPECT_EQ(JournalErreurs().find(jeton), std::string::npos);
}

TEST_F(ConnexionWeb, RecoveryGivesAMemberWithoutCodeTheDefaultOne) {
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "thomas.nguyen@example.org"}})["idErreur"], 0);
  // The default code is the surname followed directly by the first name, case kept, and only its
  // MD5 digest is stored.
  EXPECT_EQ(Valeur<std::string>("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1003"),
            MD5Texte("NGUYENThomas"));
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].idClient, 1003);
  // The log names the member by number, but neither the new code's digest nor the code's source is
  // needed there; the next check covers the digest.
  EXPECT_NE(JournalErreurs().find("Client sans code (1003)"), std::string::npos);
  EXPECT_EQ(JournalErreurs().find(MD5Texte("NGUYENThomas")), std::string::npos);
}

TEST_F(ConnexionWeb, RecoveryOfAWebProspect) {
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "emma.petit@example.org"}})["idErreur"], 0);
  // A prospect has no row in CLIENTS, so the token is kept in INTERNET_CLIENTS under the ICLI_
  // columns.
  const auto jeton = Valeur<std::string>("SELECT ICLI_RECOVER_HASH FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160");
  EXPECT_EQ(jeton.size(), 36u);
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  // No member: the centre stands in.
  EXPECT_EQ(mails[0].idClient, 1001);
  // Although the queued row carries the centre's number, the link keeps the prospect's own, 3160,
  // beside the token.
  EXPECT_NE(mails[0].corps.find("token=" + jeton + "&id=3160"), std::string::npos);
}

TEST_F(ConnexionWeb, RecoveryRefusals) {
  // An address nobody has is answered as a member's, so the answer does not tell; no mail goes.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "personne@example.org"}})["idErreur"], 0);
  // 9 is for an address that is malformed or absent. One that is well formed but unknown gets 0,
  // even at 5000 characters.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "pas un email"}})["idErreur"], 9);
  EXPECT_EQ(Commande({{"type", 20401}})["idErreur"], 9);
  EXPECT_EQ(Commande({{"type", 20401}, {"email", std::string(5000, 'a') + "@example.org"}})["idErreur"], 0);
  // An answer of 0 therefore does not prove that a mail was queued.
  EXPECT_TRUE(Mails().empty());
  // Without a template nothing is sent, whoever asks.
  Base().Executer({"UPDATE DOCUMENT SET DOC_DEFAUT = 0 WHERE DOC_ID = 3401"});
  // The missing template must be noticed for members and strangers alike; otherwise 9 against 0
  // would tell them apart.
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "lea.martin@example.org"}})["idErreur"], 9);
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "personne@example.org"}})["idErreur"], 9);
  // A template without subject gets the centre's name and the usual one.
  Base().Executer({"UPDATE DOCUMENT SET DOC_DEFAUT = -1, DOC_SUJET = NULL WHERE DOC_ID = 3401"});
  EXPECT_EQ(Commande({{"type", 20401}, {"email", "lea.martin@example.org"}})["idErreur"], 0);
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].sujet, "Oxygène Centre-Ville: Demande du code de réservation");
  // Puts the subject back as the other tests expect it; DOC_DEFAUT is already -1 again from the
  // update before.
  Base().Executer({"UPDATE DOCUMENT SET DOC_SUJET = '%ETS : choisissez votre nouveau code' WHERE DOC_ID = 3401"});
}

TEST_F(ConnexionWeb, EmailPresence) {
  struct Cas {
    ordered_json email;
    int idErreur;
  };
  // 14 means that the address is taken, 0 that nobody has it, 9 that it is empty or null. Case and
  // a trailing space are ignored, and SQL text is merely an address not found.
  for (const Cas& c : {Cas{"KARIM.dubois@example.org ", 14}, Cas{"inconnu@example.org", 0}, Cas{"", 9},
                       Cas{nullptr, 9}, Cas{"x'); DELETE FROM CLIENTS; --", 0},
                       Cas{std::string(200000, 'z'), 0}}) {
    // Both numbers reach the same command, and both are answered as 21019, unlike log-in, which
    // echoes the short number.
    for (int type : {1019, 21019}) {
      const auto r = Commande({{"type", type}, {"email", c.email}});
      EXPECT_EQ(r["idErreur"], c.idErreur) << c.email.dump().substr(0, 60);
      EXPECT_EQ(r["type"], 21019);
    }
  }
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS"), 6);
}

TEST_F(ConnexionWeb, AMemberWithoutEmailLogsInByNumberAndChangesTheCode) {
  // Paul BERNARD's record has no e-mail.
  const auto r = Commande({{"type", 20001}, {"email", ""}, {"idClient", "1004"}, {"code", "2468"}});
  ASSERT_EQ(r["idErreur"], 0);
  const std::string session = r["idSession"];
  // The new code is also sent as its confirmation, so a refusal below cannot come from the two
  // differing.
  const auto changer = [&](const std::string& email, const std::string& code, const std::string& nouveau) {
    return Commande({{"type", 20201}, {"idSession", session}, {"email", email}, {"code", code},
                     {"nouveau", nouveau}, {"confirmation", nouveau}})["idErreur"];
  };
  // An e-mail he does not have is still not his.
  EXPECT_EQ(changer("lea.martin@example.org", "2468", "Velo77"), 105);
  // The empty address is accepted because his record has none. The refused attempt must come
  // before this one, since "2468" stops being his code here.
  EXPECT_EQ(changer("", "2468", "Velo77"), 0);
  EXPECT_EQ(Valeur<std::string>("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1004"), MD5Texte("Velo77"));
  // The new code opens the record with the e-mail left out altogether and the number sent as a
  // number.
  EXPECT_EQ(Commande({{"type", 20001}, {"idClient", 1004}, {"code", "Velo77"}})["idErreur"], 0);
  // A member who has an e-mail still confirms with it.
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  // Her code is right, so 101 comes from the empty address alone.
  EXPECT_EQ(Commande({{"type", 20201}, {"idSession", lea}, {"email", ""}, {"code", "1234"}, {"nouveau", "x1"},
                      {"confirmation", "x1"}})["idErreur"], 101);
}

}  // namespace
}  // namespace valdrix
