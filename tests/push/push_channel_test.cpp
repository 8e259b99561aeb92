// The push channel on its own: ports taken and skipped, every client receives, a client that
// stops reading is cut without holding up the others, garbage is logged and the channel goes on.

#include "push/push_channel.hpp"

#include "base/log.hpp"
#include "support/test_folder.hpp"
#include "support/websocket_client.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace valdrix {
namespace {

using namespace std::chrono_literals;
using test::ClientWS;
using tcp = boost::asio::ip::tcp;

class CanalPoussee : public ::testing::Test {
 protected:
  CanalPoussee() {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { reseau_.run(); });
  }
  ~CanalPoussee() override {
    garde_.reset();
    reseau_.stop();
    for (auto& t : threads_) t.join();
  }

  // A port nobody listens on now.
  static int PortLibre() {
    boost::asio::io_context ioc;
    tcp::acceptor a(ioc, tcp::endpoint(tcp::v4(), 0));
    return a.local_endpoint().port();
  }

  // Occupies a port for the life of the returned acceptor.
  tcp::acceptor Occuper(int port) {
    return tcp::acceptor(occupant_, tcp::endpoint(tcp::v4(), static_cast<unsigned short>(port)));
  }

  template <class Condition>
  static bool AttendreQue(Condition condition) {
    const auto fin = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  std::string Journal() const {
    return test::DossierTest::Lire(temp_.Chemin() /
                                   NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  }

  test::DossierTest temp_;
  test::VariableEnvironnement variableTemp_{"TEMP", temp_.Chemin().string()};
  boost::asio::io_context reseau_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_{reseau_.get_executor()};
  std::vector<std::thread> threads_;
  boost::asio::io_context occupant_;
};

TEST_F(CanalPoussee, OpensChosenPortAndFreesItWhenDeactivated) {
  TServeurWebSocket canal(reseau_);
  EXPECT_FALSE(canal.Actif());
  EXPECT_EQ(canal.Port(), 0);
  const int port = PortLibre();
  canal.Activer(port);
  EXPECT_TRUE(canal.Actif());
  EXPECT_EQ(canal.Port(), port);
  {
    ClientWS client(port);
    ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
  }
  canal.Desactiver();
  EXPECT_FALSE(canal.Actif());
  EXPECT_EQ(canal.NombreClients(), 0u);
  // The port is free again at once: a restart of the interfaces reopens the same ports.
  EXPECT_NO_THROW(Occuper(port));
  canal.Activer(port);
  EXPECT_TRUE(canal.Actif());
}

TEST_F(CanalPoussee, TakenPortIsReportedAndSkipped) {
  const int premier = PortLibre();
  auto pris = Occuper(premier);
  TServeurWebSocket canal(reseau_);
  try {
    canal.Activer(premier);
    FAIL() << "a taken port must not open";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(MESSAGE_PORT_PRIS, 0), 0u) << e.what();
  }
  EXPECT_FALSE(canal.Actif());

  std::vector<std::string> journal;
  const int ouvert = OuvrirPortWebSocket(canal, premier, 10, [&](const std::string& m) { journal.push_back(m); });
  // One failure per port tried before the one that opened (the next ports may be some other
  // program's connections: they are skipped the same way).
  ASSERT_GE(journal.size(), 1u);
  EXPECT_EQ(ouvert, premier + static_cast<int>(journal.size()));
  EXPECT_LE(ouvert, premier + 10);
  EXPECT_EQ(canal.Port(), ouvert);
  // An active channel keeps its port.
  EXPECT_EQ(OuvrirPortWebSocket(canal, premier + 50, 10, nullptr), ouvert);
}

TEST_F(CanalPoussee, NoFreePortGivesZeroAndZeroIsNeverTried) {
  const int premier = PortLibre();
  std::vector<tcp::acceptor> pris;
  for (int p = premier; p <= premier + 3; ++p) {
    try {
      pris.push_back(Occuper(p));
    } catch (const std::exception&) {
      // Already taken by someone else: just as good.
    }
  }
  TServeurWebSocket canal(reseau_);
  int echecs = 0;
  EXPECT_EQ(OuvrirPortWebSocket(canal, premier, 3, [&](const std::string&) { ++echecs; }), 0);
  EXPECT_EQ(echecs, 4);  // the first port and three more
  EXPECT_FALSE(canal.Actif());
  echecs = 0;
  EXPECT_EQ(OuvrirPortWebSocket(canal, 0, 10, [&](const std::string&) { ++echecs; }), 0);
  EXPECT_EQ(echecs, 0);
  EXPECT_FALSE(canal.Actif());
}

TEST_F(CanalPoussee, EveryClientReceivesEveryMessageInOrderFromAnyThread) {
  TServeurWebSocket canal(reseau_);
  const int port = OuvrirPortWebSocket(canal, PortLibre(), 10, nullptr);
  ASSERT_NE(port, 0);
  ClientWS a(port);
  ClientWS b(port);
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 2; }));

  // Four threads push at once; each client gets all 200 messages, each thread's in its order.
  std::vector<std::thread> emetteurs;
  for (int t = 0; t < 4; ++t) {
    emetteurs.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) canal.EnvoyerATous(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& e : emetteurs) e.join();
  for (ClientWS* client : {&a, &b}) {
    std::vector<int> dernier(4, -1);
    for (int n = 0; n < 200; ++n) {
      const auto m = client->Message();
      ASSERT_TRUE(m) << "message " << n;
      const int t = std::stoi(m->substr(0, m->find(':')));
      const int i = std::stoi(m->substr(m->find(':') + 1));
      EXPECT_EQ(i, dernier[static_cast<std::size_t>(t)] + 1);
      dernier[static_cast<std::size_t>(t)] = i;
    }
  }
}

TEST_F(CanalPoussee, ClientThatStopsReadingIsCutAndTheOthersGoOn) {
  LimitesWebSocket limites;
  limites.iMessagesEnAttenteMax = 4;
  TServeurWebSocket canal(reseau_, limites);
  const int port = OuvrirPortWebSocket(canal, PortLibre(), 10, nullptr);
  ASSERT_NE(port, 0);
  ClientWS lent(port, /*lire=*/false);
  ClientWS attentif(port);
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 2; }));

  // Big messages fill the sockets' buffers of the client that reads nothing; its queue passes
  // the cap and it is cut, while the reading client receives everything.
  const std::string gros(256 * 1024, 'x');
  int recus = 0;
  for (int i = 0; i < 80; ++i) {
    canal.EnvoyerATous(gros);
    if (attentif.Message()) ++recus;
  }
  EXPECT_EQ(recus, 80);
  EXPECT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
  EXPECT_NE(Journal().find("client coupé"), std::string::npos) << Journal();
}

TEST_F(CanalPoussee, GarbageIsLoggedAndTheChannelGoesOn) {
  TServeurWebSocket canal(reseau_);
  const int port = OuvrirPortWebSocket(canal, PortLibre(), 10, nullptr);
  ASSERT_NE(port, 0);

  // Not a websocket handshake at all.
  {
    boost::asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    const std::string dechets = "\x16\x03\x01 garbage\r\n\r\nGET / HTTP/1.1\r\n\r\n";
    boost::asio::write(s, boost::asio::buffer(dechets));
    std::array<char, 256> tampon{};
    boost::system::error_code ec;
    while (!ec) s.read_some(boost::asio::buffer(tampon), ec);  // the server ends the connection
  }
  // A plain HTTP request without the upgrade.
  {
    boost::asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    const std::string requete = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    boost::asio::write(s, boost::asio::buffer(requete));
    std::array<char, 256> tampon{};
    boost::system::error_code ec;
    while (!ec) s.read_some(boost::asio::buffer(tampon), ec);
  }
  // A browser that sends a message far too big for a channel that listens to nobody.
  ClientWS bavard(port);
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
  EXPECT_TRUE(bavard.Envoyer("petit"));
  bavard.Envoyer(std::string(64 * 1024, 'z'), /*texte=*/false);  // may be cut half-way
  EXPECT_TRUE(bavard.Ferme());
  EXPECT_TRUE(AttendreQue([&] { return canal.NombreClients() == 0; }));

  EXPECT_NE(Journal().find("poignée de main"), std::string::npos) << Journal();
  // The channel still serves the next browser.
  ClientWS suivant(port);
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
  canal.EnvoyerATous("encore");
  EXPECT_EQ(suivant.Message(), "encore");
}

TEST_F(CanalPoussee, OnlyTheClubNetworkListensAndItsComingsAndGoingsAreKept) {
  // Loopback is this machine and so the club's; narrowed to the private ranges, 127.0.0.2 is a
  // caller from outside.
  LimitesWebSocket limites;
  limites.reseauClub = [](std::string_view a) { return EstAdresseLocale(a); };
  TServeurWebSocket canal(reseau_, limites);
  const int port = OuvrirPortWebSocket(canal, PortLibre(), 10, nullptr);
  EXPECT_FALSE(canal.Activite().bClientConnecte);
  EXPECT_EQ(canal.Activite().derniere.Jours(), 0.0);

  // Closed before the handshake, and logged.
  EXPECT_THROW(ClientWS(port, true, "127.0.0.2"), std::exception);
  EXPECT_NE(Journal().find("connexion refusée à 127.0.0.2"), std::string::npos) << Journal();
  EXPECT_EQ(canal.NombreClients(), 0u);

  const DateHeure avant = DateHeure::Maintenant();
  {
    ClientWS local(port);
    ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
    EXPECT_TRUE(canal.Activite().bClientConnecte);
  }
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 0; }));
  EXPECT_FALSE(canal.Activite().bClientConnecte);
  EXPECT_GE(canal.Activite().derniere.Jours(), avant.Jours());
}

TEST_F(CanalPoussee, DeactivationClosesTheClients) {
  TServeurWebSocket canal(reseau_);
  const int port = OuvrirPortWebSocket(canal, PortLibre(), 10, nullptr);
  ClientWS client(port);
  ASSERT_TRUE(AttendreQue([&] { return canal.NombreClients() == 1; }));
  canal.Desactiver();
  EXPECT_TRUE(client.Ferme());
  EXPECT_EQ(canal.EnvoyerATous("personne"), 0u);
}

}  // namespace
}  // namespace valdrix
