// Cards presented at a reader reach the kiosk browsers: through the database's card event to the
// session named by the command (or to all), pushed over each kiosk's own websocket. Bad cards and
// bad input are logged and change nothing for the other kiosks.

#include "kiosk_fixture.hpp"
#include "support/exported_picture.hpp"

#include <boost/asio/ip/tcp.hpp>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;
using test::ClientWS;
using test::JournalConsole;

class CarteBorne : public test::SuiteBorne {
 protected:
  // A configured kiosk at `adresse` with a browser listening on its push channel.
  std::unique_ptr<ClientWS> Kiosque(const std::string& adresse) {
    const ordered_json r = Commande(30000, adresse);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    auto client = std::make_unique<ClientWS>(r["portWebSocket"].get<int>());
    auto borne = BorneDe(adresse);
    EXPECT_TRUE(AttendreQue([&] { return borne->NombreClientsSocket() == 1; }));
    return client;
  }

  static ordered_json Recu(ClientWS& client) {
    const auto m = client.Message();
    if (!m) return nullptr;
    return ordered_json::parse(*m);
  }
};

TEST_F(CarteBorne, CardPushesTheMemberInKeyOrder) {
  auto navigateur = Kiosque("127.0.0.1");
  auto borne = BorneDe("127.0.0.1");
  borne->InsertionCarte(R"({"idCarte":100001})");
  const ordered_json m = Recu(*navigateur);
  EXPECT_EQ(Cles(m), (std::vector<std::string>{"idSession", "idErreur", "type", "id", "nom", "prenom", "admin",
                                               "photo", "taille", "sexe", "age"}))
      << m.dump();
  EXPECT_EQ(m["idSession"], "127.0.0.1");
  EXPECT_EQ(m["idErreur"], 0);
  EXPECT_EQ(m["type"], 30070);
  EXPECT_EQ(m["id"], 1000);
  EXPECT_EQ(m["prenom"], "Léa");
  EXPECT_TRUE(test::CheminImageAleatoire(m["photo"], "client"));
  EXPECT_EQ(borne->ClientConnecte().ID, 1000);

  // The command may carry the card as text; the member logged in by code is replaced.
  borne->InsertionCarte(R"({"idCarte":"100002","lecteur":7})");
  EXPECT_EQ(Recu(*navigateur)["id"], 1001);
  EXPECT_EQ(borne->ClientConnecte().ID, 1001);
}

TEST_F(CarteBorne, UnknownOrInvalidCardPushesNoMemberAndKeepsTheLoggedInOne) {
  JournalConsole console;
  auto navigateur = Kiosque("127.0.0.1");
  auto borne = BorneDe("127.0.0.1");
  borne->InsertionCarte(R"({"idCarte":100001})");
  ASSERT_EQ(Recu(*navigateur)["id"], 1000);
  for (const char* carte : {R"({"idCarte":999999})", R"({"idCarte":100099})", R"({"idCarte":-5})"}) {
    borne->InsertionCarte(carte);
    EXPECT_EQ(Recu(*navigateur), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 30070}}))
        << carte;
  }
  EXPECT_EQ(borne->ClientConnecte().ID, 1000);
  EXPECT_EQ(console.Compter("Insertion - Reponse: {}"), 3);
}

TEST_F(CarteBorne, BadCardCommandsAreLoggedAndIgnored) {
  auto navigateur = Kiosque("127.0.0.1");
  auto borne = BorneDe("127.0.0.1");
  for (const char* commande : {"pas du json", "{\"idCarte\":", "", R"({"idCarte":"abc"})", "[1,2]", R"({"autre":1})",
                               R"({"idCarte":-1})", R"({"idCarte":1e400})"}) {
    borne->InsertionCarte(commande);
  }
  EXPECT_NE(JournalErreurs().find("InsertionCarte (JSON): "), std::string::npos) << JournalErreurs();
  // Nothing was pushed for any of them: the next message is the next real card.
  borne->InsertionCarte(R"({"idCarte":100003})");
  EXPECT_EQ(Recu(*navigateur)["id"], 1002);
}

TEST_F(CarteBorne, NoBrowserListeningIsLogged) {
  JournalConsole console;
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  BorneDe("127.0.0.1")->InsertionCarte(R"({"idCarte":100001})");
  EXPECT_EQ(console.Compter("Aucun client connecté"), 1);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, 1000);
}

TEST_F(CarteBorne, CardRowReachesEveryKioskOrTheOneItNames) {
  ActiverEvenements();
  auto a = Kiosque("127.0.0.11");
  auto b = Kiosque("127.0.0.12");

  // No destination: every kiosk.
  Presenter(R"({"idCarte":100001})");
  for (ClientWS* client : {a.get(), b.get()}) {
    const ordered_json m = Recu(*client);
    EXPECT_EQ(m["type"], 30070) << m.dump();
    EXPECT_EQ(m["id"], 1000);
  }
  EXPECT_EQ(BorneDe("127.0.0.11")->ClientConnecte().ID, 1000);
  EXPECT_EQ(BorneDe("127.0.0.12")->ClientConnecte().ID, 1000);

  // A destination: that kiosk alone. The card to all that follows is the next thing the other
  // kiosk receives.
  Presenter(R"({"idCarte":100002})", "127.0.0.12");
  const ordered_json visee = Recu(*b);
  EXPECT_EQ(visee["id"], 1001);
  EXPECT_EQ(visee["idSession"], "127.0.0.12");
  Presenter(R"({"idCarte":100003})");
  EXPECT_EQ(Recu(*a)["id"], 1002);
  EXPECT_EQ(Recu(*b)["id"], 1002);
  EXPECT_EQ(BorneDe("127.0.0.11")->ClientConnecte().ID, 1002);

  // Rows for the instant planning only do not reach the kiosks.
  Presenter(R"({"idCarte":100004})", "", 4);
  Presenter(R"({"idCarte":100001})");
  EXPECT_EQ(Recu(*a)["id"], 1000);
}

TEST_F(CarteBorne, BadRowsAndGarbageOnOneKioskLeaveTheOthersServed) {
  ActiverEvenements();
  auto a = Kiosque("127.0.0.11");
  auto b = Kiosque("127.0.0.12");

  // Garbage from one browser ends that browser's connection only (the server may cut it before
  // the whole frame is written).
  a->Envoyer(std::string(100000, '\x01'), /*texte=*/false);
  EXPECT_TRUE(a->Ferme());
  EXPECT_TRUE(AttendreQue([&] { return BorneDe("127.0.0.11")->NombreClientsSocket() == 0; }));

  // A reader's command that is not JSON, then an unknown card, then a real one: each is handed
  // on before the next is written (the card path reads only the newest row).
  Presenter("n'importe quoi");
  EXPECT_TRUE(AttendreQue([&] { return JournalErreurs().find("InsertionCarte (JSON): ") != std::string::npos; }));
  Presenter(R"({"idCarte":424242})");
  EXPECT_EQ(Cles(Recu(*b)), (std::vector<std::string>{"idSession", "idErreur", "type"}));
  Presenter(R"({"idCarte":100002})");
  EXPECT_EQ(Recu(*b)["id"], 1001);

  // The kiosk whose browser was cut is still served when its browser comes back.
  ClientWS revenu(BorneDe("127.0.0.11")->PortWebSocket());
  ASSERT_TRUE(AttendreQue([&] { return BorneDe("127.0.0.11")->NombreClientsSocket() == 1; }));
  Presenter(R"({"idCarte":100003})");
  EXPECT_EQ(Recu(revenu)["id"], 1002);
}

// The ports of the kiosks' push channels are the front's: these tests hold them alone.
class PortsBornes : public CarteBorne {
 protected:
  void SetUp() override {
    CarteBorne::SetUp();
    for (int p = 10001; p <= 10015; ++p) {
      try {
        boost::asio::ip::tcp::acceptor essai(occupant_, {boost::asio::ip::tcp::v4(), static_cast<unsigned short>(p)});
      } catch (const std::exception&) {
        GTEST_SKIP() << "port " << p << " is held by another program";
      }
    }
  }
  boost::asio::ip::tcp::acceptor Occuper(int port) {
    return boost::asio::ip::tcp::acceptor(occupant_, {boost::asio::ip::tcp::v4(), static_cast<unsigned short>(port)});
  }
  boost::asio::io_context occupant_;
};

TEST_F(PortsBornes, ThreeKiosksGetTheirPortsInTurn) {
  std::vector<int> ports;
  for (const char* adresse : {"127.0.0.11", "127.0.0.12", "127.0.0.13"}) {
    ports.push_back(Commande(30000, adresse)["portWebSocket"].get<int>());
  }
  EXPECT_EQ(ports, (std::vector<int>{10001, 10002, 10003}));
}

TEST_F(PortsBornes, TakenPortIsSkipped) {
  auto pris = Occuper(10002);
  std::vector<int> ports;
  for (const char* adresse : {"127.0.0.11", "127.0.0.12", "127.0.0.13"}) {
    ports.push_back(Commande(30000, adresse)["portWebSocket"].get<int>());
  }
  // The second kiosk skips the taken port; the third finds its own taken by the second.
  EXPECT_EQ(ports, (std::vector<int>{10001, 10003, 10004}));
  EXPECT_NE(JournalErreurs().find("BorneInteractive.Configuration: Impossible de lier le socket."), std::string::npos)
      << JournalErreurs();
  ClientWS navigateur(10003);
  EXPECT_TRUE(AttendreQue([&] { return BorneDe("127.0.0.12")->NombreClientsSocket() == 1; }));
}

TEST_F(PortsBornes, NoFreePortGivesZeroForGood) {
  JournalConsole console;
  std::vector<boost::asio::ip::tcp::acceptor> pris;
  for (int p = 10001; p <= 10011; ++p) pris.push_back(Occuper(p));
  EXPECT_EQ(Commande(30000)["portWebSocket"], 0);
  pris.clear();
  // Once 0, the kiosk keeps 0 and its cards are not pushed.
  EXPECT_EQ(Commande(30000)["portWebSocket"], 0);
  BorneDe("127.0.0.1")->InsertionCarte(R"({"idCarte":100001})");
  EXPECT_EQ(console.Compter("Socket désactivé (Insertion carte): "), 1);
}

TEST_F(PortsBornes, CardBeforeAnyConfigurationOpensTheChannelOnItsPort) {
  JournalConsole console;
  // The front created the kiosk (by a command it does not know) without opening its channel.
  ASSERT_EQ(Commande(30007)["idErreur"], 106);
  auto borne = BorneDe("127.0.0.1");
  ASSERT_FALSE(borne->SocketActif());
  borne->InsertionCarte(R"({"idCarte":100001})");
  EXPECT_TRUE(borne->SocketActif());
  EXPECT_EQ(borne->PortWebSocket(), 10001);
  EXPECT_EQ(console.Compter("Aucun client connecté"), 1);
}

}  // namespace
}  // namespace valdrix
