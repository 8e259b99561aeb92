// The kiosk's coach messages through the real HTTP server on the demo club: the coaches shown,
// the kiosk's predefined messages, a message sent as typed or predefined, the unread counts, a
// conversation page and messages marked read, always the logged-in member's own.

#include "kiosk/kiosk_messages.hpp"
#include "kiosk_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;

// Sends the coach message commands to a configured kiosk and compares the JSON answers with the
// rows of CLIENTS_MESSAGE. Commande goes through the server, while Messages and the direct queries
// read the table itself, so an answer and its effect are checked separately. The tests share the
// demo conversation of Léa and Julie, which is why TearDown restores it. Connecter must come
// before the commands that belong to a member, as these answer 101 without one.
constexpr const char* LEA = "lea.martin@example.org";
constexpr std::int64_t JULIE = 5540;
constexpr std::int64_t KARIM = 3020;

class MessagesBorne : public test::SuiteBorne {
 protected:
  void SetUp() override {
    test::SuiteBorne::SetUp();
    // The kiosk has to be configured first, because the coach and message lists belong to its
    // configuration row.
    ASSERT_EQ(Commande(30000)["idErreur"], 0);
  }
  void TearDown() override {
    // Keeps only ids 5500 to 5599, the demo messages, and makes unread again the three that the
    // mark-read test stamps; otherwise the unread counts would depend on the order of the tests.
    Base().Executer({"DELETE FROM CLIENTS_MESSAGE WHERE CMG_ID > 9000 OR CMG_ID < 5500 OR CMG_ID > 5599",
                     "UPDATE CLIENTS_MESSAGE SET CMG_LECTURE = NULL WHERE CMG_ID IN (5561, 5562, 5565)"});
    test::SuiteBorne::TearDown();
  }

  std::vector<std::string> Messages(const std::string& filtre) {
    auto sql = Base().Ouvrir();
    std::vector<std::string> textes;
    {
      // The enclosing block destroys the rowset, which still uses the session, before the session
      // is moved away and closed.
      soci::rowset<std::string> lignes =
          (sql->prepare << "SELECT CMG_MESSAGE FROM CLIENTS_MESSAGE WHERE " + filtre + " ORDER BY CMG_ID");
      for (const std::string& t : lignes) textes.push_back(t);
    }
    FermerSession(std::move(sql));
    return textes;
  }

  ordered_json Page(std::int64_t coach, const ordered_json& nombre) {
    ordered_json c{{"type", 30064}, {"idEmploye", coach}};
    // A null size leaves the key out of the command, which is how the default page size is
    // reached.
    if (!nombre.is_null()) c["nombre"] = nombre;
    return Commande(c);
  }
};

TEST_F(MessagesBorne, TheKioskShowsItsCoachesAndMessages) {
  const ordered_json coachs = Commande(30060);
  ASSERT_EQ(coachs["idErreur"], 0) << coachs;
  ASSERT_EQ(coachs["coach"].size(), 2u) << coachs;  // Marc is hidden, Inès has left
  EXPECT_EQ(Cles(coachs["coach"][0]), (std::vector<std::string>{"id", "nom", "prenom", "photo"}));
  EXPECT_EQ(coachs["coach"][0]["id"], KARIM);
  // The path has a part that is not fixed, so it is kept and compared with a second request, which
  // must give the same one.
  const std::string photo = coachs["coach"][0]["photo"];
  EXPECT_TRUE(photo.starts_with("/coach") && photo.ends_with(".jpg")) << photo;
  EXPECT_EQ(coachs["coach"][1], (ordered_json{{"id", JULIE}, {"nom", "PETIT"}, {"prenom", "Julie"},
                                              {"photo", "/user-avatar.png"}}));
  EXPECT_EQ(Commande(30060)["coach"][0]["photo"], photo);

  // The expected order is not that of the ids, and the comparison of ordered_json values depends
  // on both element and key order.
  EXPECT_EQ(Commande(30061)["messages"], ordered_json::parse(R"([{"id":5550,"libelle":"Une question","defaut":false},
      {"id":5552,"libelle":"Merci","defaut":false},{"id":5551,"libelle":"Rendez-vous","defaut":true}])"));
}

TEST_F(MessagesBorne, AMessageIsTypedOrPredefined) {
  const std::string long10k(10 * 1024, 'a');
  struct Cas {
    bool connecte;
    ordered_json commande;
    int attendu;
  };
  // The cases go from no member, to no recipient, to no usable text, to an unknown predefined
  // message. Blank text counts as none, and 10240 characters are refused with the same 107. In the
  // last case both idMessage and message are given: the typed text wins and is stored trimmed.
  for (const Cas& c : std::vector<Cas>{
           {false, {{"idEmploye", JULIE}, {"message", "Bonjour"}}, 101},
           {true, {{"message", "Sans destinataire"}}, 107},
           {true, {{"idEmploye", JULIE}}, 107},
           {true, {{"idEmploye", JULIE}, {"message", "   "}}, 107},
           {true, {{"idEmploye", JULIE}, {"idMessage", 999999}}, 104},
           {true, {{"idEmploye", JULIE}, {"message", long10k}}, 107},
           {true, {{"idEmploye", JULIE}, {"idMessage", 5552}}, 0},
           {true, {{"idEmploye", JULIE}, {"idMessage", 5552}, {"message", "  L'heure \"exacte\" ?\nMerci  "}}, 0},
       }) {
    // The login state is set again for each case, since 30002 logs out whoever the case before
    // left connected.
    if (c.connecte) Connecter(LEA, "1234");
    else Commande(30002);
    ordered_json commande = c.commande;
    commande["type"] = 30062;
    EXPECT_EQ(Commande(commande)["idErreur"], c.attendu) << commande.dump().substr(0, 120);
  }
  // Only the two accepted cases left a row. The predefined one stores its full text, not the label
  // "Merci" that the list shows.
  EXPECT_EQ(Messages("CMG_ID > 5599"),
            (std::vector<std::string>{"Merci pour la séance !", "L'heure \"exacte\" ?\nMerci"}));
  auto sql = Base().Ouvrir();
  long long envois = 0;
  *sql << "SELECT COUNT(*) FROM CLIENTS_MESSAGE WHERE CMG_ID > 5599 AND CMG_IDCLI = 1000 AND CMG_IDEMP = 5540 "
          "AND CMG_TYPE = 3 AND CMG_EXPEDITEUR_IDCLI = 1000 AND CMG_CREATION_IDCTR = 1001 AND CMG_LECTURE IS NULL",
      soci::into(envois);
  FermerSession(std::move(sql));
  EXPECT_EQ(envois, 2);
  // The member's own message comes back as sent, the line break dropped as the kiosk shows texts.
  const ordered_json page = Page(JULIE, 1);
  EXPECT_EQ(page["messages"][0]["type"], "envoi");
  EXPECT_EQ(page["messages"][0]["message"], "L'heure \"exacte\" ?Merci");
  // What she sent is neither unread for her nor hers to mark read: the coach reads it.
  EXPECT_EQ(Commande(30063)["nombre"], 2);
  EXPECT_EQ(Commande(ordered_json{{"type", 30066}, {"idEmploye", std::to_string(JULIE)}})["numberMessage"],
            (ordered_json{2}));
  // The id goes out as text, and the answer is 0 even though no row is changed.
  const std::string envoye = std::to_string(page["messages"][0]["id"].get<long long>());
  EXPECT_EQ(Commande(ordered_json{{"type", 30065}, {"idMessage", envoye}})["idErreur"], 0);
  EXPECT_EQ(Messages("CMG_ID = " + envoye + " AND CMG_LECTURE IS NULL").size(), 1u);
}

TEST_F(MessagesBorne, UnreadCountsAndAConversationPage) {
  EXPECT_EQ(Commande(30063)["idErreur"], 101);
  EXPECT_EQ(Page(JULIE, 3)["idErreur"], 101);
  Connecter(LEA, "1234");
  // Julie's two replies; Marc's message is not counted: he is not shown at the kiosk.
  EXPECT_EQ(Commande(30063)["nombre"], 2);
  EXPECT_EQ(Commande(ordered_json{{"type", 30066}, {"idEmploye", "5540, 3020,abc, 5541"}})["numberMessage"],
            (ordered_json{2, 0, 1}));
  // Without idEmploye there is nothing to count, which is an error rather than an empty list.
  EXPECT_EQ(Commande(ordered_json{{"type", 30066}})["idErreur"], 107);

  // A page is the newest messages, listed oldest first: three gives 5560 to 5562, while two,
  // further down, starts at 5561.
  const ordered_json trois = Page(JULIE, 3);
  ASSERT_EQ(trois["messages"].size(), 3u) << trois;
  EXPECT_EQ(trois["messages"][0]["id"], 5560);
  EXPECT_EQ(trois["messages"][2]["id"], 5562);
  EXPECT_EQ(Cles(trois["messages"][1]),
            (std::vector<std::string>{"id", "message", "dateLecture", "dateCreation", "type", "idEmploye"}));
  EXPECT_EQ(trois["messages"][1]["type"], "reception");
  EXPECT_TRUE(trois["messages"][1]["dateLecture"].is_null());
  EXPECT_EQ(trois["messages"][0]["dateLecture"].get<std::string>().size(), 19u);
  EXPECT_EQ(trois["messages"][1]["idEmploye"], JULIE);
  EXPECT_EQ(Page(JULIE, 2)["messages"][0]["id"], 5561);

  // Twelve more: a page holds ten unless asked otherwise, at most a hundred.
  std::vector<std::string> ajouts;
  // Creation times grow by one second a row, so id 9012 is the newest whatever the clock says. The
  // rows are stored as already read.
  for (int i = 0; i < 12; ++i) {
    ajouts.push_back("INSERT INTO CLIENTS_MESSAGE (CMG_ID, CMG_IDCLI, CMG_IDEMP, CMG_MESSAGE, CMG_TYPE, "
                     "CMG_EXPEDITEUR_IDCLI, CMG_LECTURE, CMG_CREATION) VALUES (" + std::to_string(9001 + i) +
                     ", 1000, 5540, 'Message " + std::to_string(i) + "', 3, 0, CURRENT_TIMESTAMP, "
                     "DATEADD(" + std::to_string(i) + " SECOND TO CURRENT_TIMESTAMP))");
  }
  Base().Executer(ajouts);
  struct Cas {
    ordered_json nombre;
    std::size_t attendu;
  };
  // Absent, negative, zero and unreadable sizes give ten. The huge size gives 15, the 3 demo
  // messages plus the 12 added, which is below the ceiling of a hundred.
  for (const Cas& c : {Cas{nullptr, 10}, Cas{-1, 10}, Cas{0, 10}, Cas{1000000000, 15}, Cas{"abc", 10}, Cas{12, 12}}) {
    const ordered_json page = Page(JULIE, c.nombre);
    ASSERT_EQ(page["messages"].size(), c.attendu) << c.nombre;
    EXPECT_EQ(page["messages"].back()["id"], 9012) << c.nombre;
  }
  EXPECT_EQ(Page(-1, 3)["idErreur"], 107);
  EXPECT_EQ(Commande(ordered_json{{"type", 30064}})["idErreur"], 107);
}

TEST_F(MessagesBorne, OnlyTheMembersOwnMessagesAreMarkedRead) {
  // A message from the same coach to another member, so that only the member filter can keep it
  // out.
  Base().Executer({"INSERT INTO CLIENTS_MESSAGE (CMG_ID, CMG_IDCLI, CMG_IDEMP, CMG_MESSAGE, CMG_TYPE) "
                   "VALUES (9100, 1001, 5540, 'Pour Karim', 3)"});
  EXPECT_EQ(Commande(ordered_json{{"type", 30065}, {"idMessage", "5561"}})["idErreur"], 101);
  Connecter(LEA, "1234");
  for (const ordered_json& vide : {ordered_json(""), ordered_json(nullptr)}) {
    EXPECT_EQ(Commande(ordered_json{{"type", 30065}, {"idMessage", vide}})["idErreur"], 107);
  }
  // 9100 belongs to someone else and x is no number: both are passed over and the answer is still
  // 0. Of the four ids checked next, 5565 and 9100 remain unread.
  EXPECT_EQ(Commande(ordered_json{{"type", 30065}, {"idMessage", "5561, 9100 ,x, 5562"}})["idErreur"], 0);
  EXPECT_EQ(Messages("CMG_LECTURE IS NULL AND CMG_ID IN (5561, 5562, 5565, 9100)"),
            (std::vector<std::string>{"Pensez à renouveler votre certificat médical.", "Pour Karim"}));
  // Zero although 5565 is still unread: the total leaves that message out, but it can be marked by
  // its id, here sent as a number.
  EXPECT_EQ(Commande(30063)["nombre"], 0);
  EXPECT_EQ(Commande(ordered_json{{"type", 30065}, {"idMessage", 5565}})["idErreur"], 0);
  EXPECT_TRUE(Messages("CMG_LECTURE IS NULL AND CMG_ID = 5565").empty());
}

TEST_F(MessagesBorne, IdentifierListsAndPageSizes) {
  EXPECT_EQ(ListeIdentifiants("12, 13, x"), (std::vector<std::int64_t>{12, 13}));
  // Spaces inside a number are dropped, so " 1 2 " reads as 12. Empty entries and 1.5 are skipped,
  // and ids may be negative or exceed 32 bits.
  EXPECT_EQ(ListeIdentifiants(" 1 2 ,,-4,9999999999999,1.5"), (std::vector<std::int64_t>{12, -4, 9999999999999}));
  EXPECT_TRUE(ListeIdentifiants("").empty());
  EXPECT_EQ(NombreMessagesAffiches(-1), 10);
  EXPECT_EQ(NombreMessagesAffiches(3), 3);
  EXPECT_EQ(NombreMessagesAffiches(1000000000), 100);
}

}  // namespace
}  // namespace valdrix
