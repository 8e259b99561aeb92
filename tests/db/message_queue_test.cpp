// The e-mail and SMS queue: rows for the back office, every value as it was given.

#include "db/message_queue.hpp"

#include "support/operations_fixture.hpp"

namespace valdrix {
namespace {

using test::SuiteOperations;

// The storing functions only report success or failure, so the helpers read the stored rows back
// by SQL.
class FileMessages : public SuiteOperations {
 protected:
  // The blob belongs to the session, so its content is copied into a string while that session is
  // still open. An empty body skips the read.
  std::string Corps(long long id) {
    auto sql = Base().Ouvrir();
    soci::blob corps(*sql);
    *sql << "SELECT CEMA_MESSAGE FROM CLIENTS_EMAIL WHERE CEMA_ID = :id", soci::use(id), soci::into(corps);
    std::string texte(corps.get_len(), '\0');
    if (!texte.empty()) corps.read(0, texte.data(), texte.size());
    return texte;
  }
  // Takes the highest key as the latest row, and 0 for an empty table. The names are joined into
  // the SQL text, so only fixed table and column names belong here.
  long long Dernier(const std::string& table, const std::string& cle) {
    return Valeur<long long>("SELECT COALESCE(MAX(" + cle + "), 0) FROM " + table);
  }
};

TEST_F(FileMessages, AnEmailIsStoredExactlyAsGiven) {
  // Apostrophes, both kinds of line ending, a piece of SQL and 200000 further characters: a body
  // that was escaped, converted or cut would no longer compare equal.
  const std::string corps = "Bonjour l'équipe,\r\nligne deux\n\"guillemets\" ; DROP TABLE CLIENTS; --\n" +
                            std::string(200000, 'x');
  ASSERT_TRUE(StockerEmail(0, "o'brien@example.org", "L'objet d'essai", corps, 1000));
  const long long id = Dernier("CLIENTS_EMAIL", "CEMA_ID");
  EXPECT_GE(id, 100000);
  EXPECT_EQ(Corps(id), corps);
  auto sql = Base().Ouvrir();
  std::string adresse, sujet;
  // The starting values differ from the expected ones (1000, 0 and 1001), so a column that was not
  // read cannot pass.
  long long client = 0, employe = -1;
  int centre = 0;
  *sql << "SELECT CEMA_ADRESSE, CEMA_SUJET, CEMA_IDCLI, CEMA_IDEMP, CEMA_CREATION_IDCTR FROM CLIENTS_EMAIL "
          "WHERE CEMA_ID = :id",
      soci::use(id), soci::into(adresse), soci::into(sujet), soci::into(client), soci::into(employe),
      soci::into(centre);
  EXPECT_EQ(adresse, "o'brien@example.org");
  EXPECT_EQ(sujet, "L'objet d'essai");
  EXPECT_EQ(client, 1000);
  EXPECT_EQ(employe, 0);
  EXPECT_EQ(centre, 1001);
  // The table is still there with its rows, so the DROP TABLE in the body was stored and not
  // executed.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS"), 6);
}

TEST_F(FileMessages, WithoutAClientTheCentreStandsIn) {
  ASSERT_TRUE(StockerEmail(0, "a@example.org", "s", "", 0));
  EXPECT_EQ(Valeur<long long>("SELECT CEMA_IDCLI FROM CLIENTS_EMAIL WHERE CEMA_ID = " +
                              std::to_string(Dernier("CLIENTS_EMAIL", "CEMA_ID"))),
            1001);
  // Client -1 is treated like client 0 above, and the subject "ignoré" must not appear in the
  // stored text.
  ASSERT_TRUE(StockerSMS(0, "06 00 00 00 01", "ignoré", "Rendez-vous à 18h, l'équipe\nOxygène", -1));
  const long long id = Dernier("SMS", "SMS_ID");
  EXPECT_EQ(Valeur<long long>("SELECT SMS_IDCLI FROM SMS WHERE SMS_ID = " + std::to_string(id)), 1001);
  EXPECT_EQ(Valeur<std::string>("SELECT SMS_MESSAGE FROM SMS WHERE SMS_ID = " + std::to_string(id)),
            "Rendez-vous à 18h, l'équipe\nOxygène");
  EXPECT_EQ(Valeur<std::string>("SELECT SMS_NUMERO FROM SMS WHERE SMS_ID = " + std::to_string(id)), "06 00 00 00 01");
}

TEST_F(FileMessages, WhatTheQueueCannotHoldIsRefusedAndLoggedWithoutTheText) {
  // The text is 12 + 3000 = 3012 characters long, too many for an SMS row.
  const std::string secret = "code-secret-" + std::string(3000, 's');
  const long long avant = Dernier("SMS", "SMS_ID");
  EXPECT_FALSE(StockerSMS(0, "0600", "", secret, 1000));
  EXPECT_FALSE(StockerEmail(0, std::string(300, 'a') + "@example.org", "s", "m", 1000));
  // A first argument of 5 is refused, where the other tests pass 0.
  EXPECT_FALSE(StockerEmail(5, "a@example.org", "s", "m", 1000));
  EXPECT_EQ(Dernier("SMS", "SMS_ID"), avant);
  const std::string journal = JournalErreurs();
  EXPECT_NE(journal.find("StockerSMS: "), std::string::npos) << journal;
  EXPECT_NE(journal.find("StockerEmail: "), std::string::npos) << journal;
  EXPECT_EQ(journal.find("code-secret"), std::string::npos) << journal;
  // Ten letters are enough to notice even a shortened copy of the refused address.
  EXPECT_EQ(journal.find("aaaaaaaaaa"), std::string::npos) << journal;
}

}  // namespace
}  // namespace valdrix
