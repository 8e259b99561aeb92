// The network side: keep-alive, limits, bad input, parallel requests, start and stop.

#include "http/bundles.hpp"
#include "http/http_server.hpp"

#include "support/http_test_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace valdrix {
namespace {

using namespace test;

// Any exception, such as a refused connection, counts as "no answer", so this can be called on a
// stopped server or polled until a place is free.
bool ReponduParLeServeur(std::uint16_t port) {
  try {
    return Get(port, "/").result_int() == 200;
  } catch (const std::exception&) {
    return false;
  }
}

// The server's threads act on a connection some time after the client's call has returned, so
// counts are polled instead of read once. The condition is tried before the clock is read, thus at
// least once, and a timeout gives false, so that the test fails instead of hanging.
template <class Condition>
bool AttendreQue(Condition condition) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ServeurHttp, KeepAliveServesSeveralRequestsOnOneConnection) {
  ServeurEssai serveur;
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), serveur.Port()));
  // One buffer for the whole connection: a read may take in bytes beyond the end of an answer, and
  // the next read needs them.
  beast::flat_buffer tampon;
  for (const char* chemin : {"/", "/other", "/json"}) {
    http::request<http::string_body> requete{http::verb::get, chemin, 11};
    requete.set(http::field::host, "x");
    http::write(socket, requete);
    ReponseClient r;
    http::read(socket, tampon, r);
    EXPECT_TRUE(r.keep_alive()) << chemin;
  }
  // HTTP/1.0 without keep-alive: the server closes after the answer.
  http::request<http::string_body> requete{http::verb::get, "/", 10};
  http::write(socket, requete);
  ReponseClient r;
  http::read(socket, tampon, r);
  EXPECT_FALSE(r.keep_alive());
  boost::system::error_code ec;
  http::read(socket, tampon, r, ec);
  // Beast reports a close between two messages as end_of_stream, so that is accepted as well as
  // the plain eof.
  EXPECT_TRUE(ec == http::error::end_of_stream || ec == asio::error::eof) << ec.message();
}

// Files leave by their own roads (straight from the kernel, or made once): each answer must be
// whole and leave the connection ready for the next request, whether the client reads at once
// or late.
TEST(ServeurHttp, FileAnswersAreWholeAndTheConnectionGoesOn) {
  ServeurEssai serveur;
  std::string grand(6 * 1024 * 1024, '\0');
  // Neighbouring bytes differ, so a slip of a byte or two shows: the cast keeps the low eight
  // bits, and i = 0, 1, 2 give 0, 247 (7919 >> 5) and 238 (494 - 256).
  for (std::size_t i = 0; i < grand.size(); ++i) grand[i] = static_cast<char>((i * 7919) >> 5);
  serveur.Dossier().Ecrire("travail/grand.jpg", grand);
  const std::string petit(300, 'p');
  const std::string vide;
  serveur.Dossier().Ecrire("travail/petit.jpg", petit);
  serveur.Dossier().Ecrire("travail/vide.jpg", vide);
  // The expected text comes from the bundle itself, so the test need not change with the
  // stylesheet.
  const std::string bundle(TrouverEntreeBundle(Application::Borne, "common/styles.css")->Contenu());

  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), serveur.Port()));
  beast::flat_buffer tampon;
  struct Cas {
    http::verb methode;
    const char* chemin;
    // A reference, so that the six megabytes are not copied for each case; the strings must
    // outlive the array.
    const std::string& attendu;
    bool lireTard;  // the server meets a full socket and has to wait
  } cas[] = {
      {http::verb::get, "/grand.jpg", grand, true},
      {http::verb::get, "/grand.jpg", grand, false},
      {http::verb::head, "/grand.jpg", grand, false},
      {http::verb::get, "/petit.jpg", petit, false},
      {http::verb::get, "/vide.jpg", vide, false},
      {http::verb::get, "/petit.jpg", petit, true},
      {http::verb::get, "/APPLICATION/BORNE/common/styles.css", bundle, false},
      {http::verb::head, "/APPLICATION/BORNE/common/styles.css", bundle, false},
      {http::verb::get, "/APPLICATION/BORNE/common/styles.css", bundle, true},
  };
  // All cases share one connection, in order: an answer with a byte too many or too few would
  // spoil the reading of the next one.
  for (const Cas& c : cas) {
    http::request<http::string_body> requete{c.methode, c.chemin, 11};
    requete.set(http::field::host, "x");
    http::write(socket, requete);
    if (c.lireTard) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    // A HEAD answer announces a length but carries no body. Without skip the parser would wait for
    // bytes that do not come.
    parser.skip(c.methode == http::verb::head);
    http::read(socket, tampon, parser);
    const auto& r = parser.get();
    EXPECT_EQ(r.result_int(), 200) << c.chemin;
    EXPECT_TRUE(r.keep_alive()) << c.chemin;
    // HEAD must announce the same length as GET, and the empty file must announce 0.
    EXPECT_EQ(r[http::field::content_length], std::to_string(c.attendu.size())) << c.chemin;
    EXPECT_FALSE(r[http::field::date].empty()) << c.chemin;
    if (c.methode == http::verb::get) {
      // A plain comparison keeps the bodies out of the failure message, which gives only the path
      // and the size received.
      EXPECT_TRUE(r.body() == c.attendu) << c.chemin << ": " << r.body().size() << " bytes";
    }
  }
  // HTTP/1.0 without keep-alive: the whole file, then the server closes.
  http::request<http::string_body> requete{http::verb::get, "/grand.jpg", 10};
  http::write(socket, requete);
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  http::read(socket, tampon, parser);
  EXPECT_TRUE(parser.get().body() == grand);
  EXPECT_FALSE(parser.get().keep_alive());
  boost::system::error_code ec;
  ReponseClient suite;
  // One more read shows that nothing follows the file except the close.
  http::read(socket, tampon, suite, ec);
  EXPECT_TRUE(ec == http::error::end_of_stream || ec == asio::error::eof) << ec.message();
}

TEST(ServeurHttp, BadInputIsAnsweredOrClosedAndTheServerGoesOn) {
  ServeurEssai serveur;
  const auto port = serveur.Port();

  // Garbage: 400, then the connection ends.
  auto brut = EnvoyerBrut(port, "BLAH BLAH\r\n\r\n");
  // The spaces tie the match to the code in the status line, not to digits inside another number.
  EXPECT_NE(brut.recu.find(" 400 "), std::string::npos) << brut.recu;
  EXPECT_TRUE(brut.ferme);
  // A truncated request: the client gives up half-way, the server just closes.
  brut = EnvoyerBrut(port, "POST /json HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"type\"", 
                     std::chrono::seconds(10), true);
  EXPECT_TRUE(brut.ferme);
  // 100 bytes were announced and 7 sent, so the request is not complete and must get no answer at
  // all, not even an error.
  EXPECT_EQ(brut.recu, "");
  // The blank line that ends the headers is missing, so this one stops before there is a request
  // to answer.
  brut = EnvoyerBrut(port, "GET / HTTP/1.1\r\nHost: x\r\n", std::chrono::seconds(10), true);
  EXPECT_TRUE(brut.ferme);
  // Headers too large: 431.
  brut = EnvoyerBrut(port, "GET / HTTP/1.1\r\nX-Long: " + std::string(40000, 'a') + "\r\n\r\n");
  EXPECT_NE(brut.recu.find(" 431 "), std::string::npos);
  // Malformed JSON is no command.
  EXPECT_EQ(PostJSON(port, "/json", "{\"type\": 30001,").body(), R"({"idSession":"","idErreur":119,"type":0})");
  EXPECT_TRUE(ReponduParLeServeur(port));
}

TEST(ServeurHttp, TenMegabyteBodyIsRefusedCleanly) {
  ServeurEssai serveur;
  const auto port = serveur.Port();
  const std::string corps(10 * 1000 * 1000, 'x');
  // Announced length: refused from the header on.
  auto brut = EnvoyerBrut(port, "POST /json HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                                    std::to_string(corps.size()) + "\r\n\r\n" + corps,
                          std::chrono::seconds(10), true);
  EXPECT_NE(brut.recu.find(" 413 "), std::string::npos) << brut.recu.substr(0, 200);
  EXPECT_TRUE(brut.ferme);
  // Chunked, without a length: refused when the limit is passed.
  std::string chunks;
  // Chunk sizes are written in hexadecimal: F4240 is 1,000,000, so ten chunks carry the same ten
  // million bytes as the body above.
  for (int i = 0; i < 10; ++i) chunks += "F4240\r\n" + std::string(1000000, 'y') + "\r\n";
  brut = EnvoyerBrut(port, "POST /json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n",
                   std::chrono::seconds(10), true);
  // No header gives the size away here, so the server can refuse only after counting what it has
  // received.
  EXPECT_NE(brut.recu.find(" 413 "), std::string::npos) << brut.recu.substr(0, 200);
  EXPECT_TRUE(ReponduParLeServeur(port));
  // A body under the limit still goes through.
  EXPECT_EQ(PostJSON(port, "/json", R"({"type":45000,"x":")" + std::string(1000000, 'z') + "\"}").body(),
            R"({"idSession":"","idErreur":116,"type":0})");
}

TEST(ServeurHttp, ExpectContinueIsAnswered) {
  ServeurEssai serveur;
  // The body goes out with the headers, without waiting for the interim answer. Its 15 bytes are
  // the 14 of the JSON text plus the line feed.
  auto brut = EnvoyerBrut(serveur.Port(),
                          "POST /json HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 15\r\n\r\n"
                          "{\"type\":45000}\n",
                          std::chrono::milliseconds(1500));
  EXPECT_NE(brut.recu.find("100 Continue"), std::string::npos);
  // Error 116 is the answer to the command itself, so the body was read after the interim answer.
  EXPECT_NE(brut.recu.find("\"idErreur\":116"), std::string::npos);
}

TEST(ServeurHttp, SlowClientIsCutWhileOthersAreServed) {
  LimitesHttp limites;
  // Short, so that the test does not have to wait for the default delay.
  limites.delaiEntete = std::chrono::milliseconds(300);
  ServeurEssai serveur(limites);
  const auto port = serveur.Port();
  // The slow client needs its own thread, as the call returns only when its exchange is over and
  // the probe below has to run meanwhile.
  auto lent = std::async(std::launch::async, [port] {
    return EnvoyerBrut(port, "GET / HT", std::chrono::seconds(10));
  });
  EXPECT_TRUE(ReponduParLeServeur(port));
  const auto r = lent.get();
  EXPECT_TRUE(r.ferme);
  // The connection is cut without any error answer.
  EXPECT_EQ(r.recu, "");
}

TEST(ServeurHttp, FiveHundredParallelConnections) {
  ServeurEssai serveur;
  const auto port = serveur.Port();
  asio::io_context ioc;
  std::vector<tcp::socket> sockets;
  // Every connection is opened before the first request is written, so all 500 exist at once.
  // Client and server share this process, which therefore needs about a thousand file descriptors;
  // mind the system's limit before raising the number.
  for (int i = 0; i < 500; ++i) {
    sockets.emplace_back(ioc);
    sockets.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  http::request<http::string_body> requete{http::verb::get, "/", 11};
  requete.set(http::field::host, "x");
  for (auto& s : sockets) http::write(s, requete);
  int ok = 0;
  for (auto& s : sockets) {
    // A buffer for each socket, since bytes left over belong to one connection only.
    beast::flat_buffer tampon;
    ReponseClient r;
    http::read(s, tampon, r);
    ok += r.result_int() == 200 ? 1 : 0;
  }
  EXPECT_EQ(ok, 500);
  // The answers keep the connections alive, so all of them still count after being served.
  EXPECT_EQ(serveur.Http().NombreConnexions(), 500u);
  sockets.clear();
  // Clearing the vector closes the client's ends; the server notices each close in its own time,
  // hence the wait.
  EXPECT_TRUE(AttendreQue([&] { return serveur.Http().NombreConnexions() == 0; }));
  EXPECT_TRUE(ReponduParLeServeur(port));
}

TEST(ServeurHttp, ConnectionsBeyondTheCapAreClosedAtOnce) {
  LimitesHttp limites;
  limites.iConnexionsMax = 3;
  ServeurEssai serveur(limites);
  const auto port = serveur.Port();
  asio::io_context ioc;
  std::vector<tcp::socket> ouvertes;
  for (int i = 0; i < 3; ++i) {
    ouvertes.emplace_back(ioc);
    ouvertes.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  // connect can return before the server has accepted the socket. The fourth client must come only
  // once the three places are counted as taken.
  ASSERT_TRUE(AttendreQue([&] { return serveur.Http().NombreConnexions() == 3; }));
  const auto refusee = EnvoyerBrut(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(refusee.ferme);
  EXPECT_EQ(refusee.recu, "");
  ouvertes.clear();
  // Places come free as the server sees the closes, so the probe is repeated until one gets
  // through.
  EXPECT_TRUE(AttendreQue([&] { return ReponduParLeServeur(port); }));
}

// Forty requests wait behind one slow command (a long database call) of one browser: they
// hold no worker, so files and other browsers' commands are answered at once, and the forty
// then run one after another.
TEST(ServeurHttp, RequestsWaitingForASlowSessionHoldNoWorker) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  FabriquesSessions f;
  f.ficheContact = FabriqueEssai(partage);
  ServeurEssai serveur(LimitesHttp{}, f);  // 16 workers
  const auto port = serveur.Port();
  auto& formulaires = serveur.Http().Sessions().Liste(Application::Abonnement);
  // The sessions are placed by hand so that their identifiers are known to the requests below.
  for (const char* id : {"LENTE", "RAPIDE"}) {
    formulaires.Ajouter({std::make_shared<SessionEssai>(partage, ContexteSession{0, id, 0, ""}), id});
  }
  const std::string chemin = "/APPLICATION/ABONNEMENT/json";
  auto lente = std::async(std::launch::async, [&] {
    return PostJSON(port, chemin, R"({"type":21034,"idSession":"LENTE","attendre":1})");
  });
  // The slow command must be inside its session before the others are sent, or one of them could
  // run first and take number 1.
  ASSERT_TRUE(partage->AttendreBloques(1));
  std::vector<std::future<ReponseClient>> enAttente;
  // Forty is well above the 16 workers: if each waiting request held one, none would be left for
  // the probes below.
  for (int i = 0; i < 40; ++i) {
    enAttente.push_back(std::async(std::launch::async, [&] {
      return PostJSON(port, chemin, R"({"type":21034,"idSession":"LENTE"})");
    }));
  }
  // Forty-one is the slow request plus the forty behind it.
  ASSERT_TRUE(AttendreQue([&] { return serveur.Http().NombreConnexions() >= 41; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let them reach their session

  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(Json(PostJSON(port, chemin, R"({"type":21034,"idSession":"RAPIDE"})"))["idSession"], "RAPIDE");
  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/index.html").result_int(), 200);
  EXPECT_TRUE(ReponduParLeServeur(port));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
  // A zero wait only asks for the state: none of the forty may have been answered yet.
  for (auto& r : enAttente) EXPECT_EQ(r.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  partage->Liberer();
  EXPECT_EQ(Json(lente.get())["commandes"], 1);
  std::vector<int> vus;
  for (auto& r : enAttente) vus.push_back(Json(r.get())["commandes"].get<int>());
  // The order in which the forty run is not fixed, only that each has its own number.
  std::sort(vus.begin(), vus.end());
  // The slow command was number 1, so the forty have 2 to 41. Two commands run at the same time
  // could show up here as a repeated number.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(vus[static_cast<std::size_t>(i)], i + 2);
}

TEST(ServeurHttp, StopClosesConnectionsAndFreesThePort) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  ServeurEssai serveur({}, f);
  const auto port = serveur.Port();
  // Leaves one kiosk session behind, which the checks after the stop look for.
  PostJSON(port, "/json", R"({"type":30001})");
  asio::io_context ioc;
  tcp::socket inactive(ioc);
  inactive.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  // The connection of the POST may still be closing; a count of 1 means that only the idle one is
  // left.
  ASSERT_TRUE(AttendreQue([&] { return serveur.Http().NombreConnexions() == 1; }));

  EXPECT_TRUE(serveur.Http().EstActif());
  serveur.Http().Desactiver();
  EXPECT_FALSE(serveur.Http().EstActif());
  // Read without polling: Desactiver must not return before its connections are gone.
  EXPECT_EQ(serveur.Http().NombreConnexions(), 0u);
  EXPECT_FALSE(ReponduParLeServeur(port));
  char octet;
  boost::system::error_code ec;
  inactive.read_some(asio::buffer(&octet, 1), ec);
  EXPECT_TRUE(ec);  // closed by the server

  // Sessions outlive a stop of the listener; the interfaces' stop frees them.
  EXPECT_EQ(serveur.Http().ActualiserSessions()[0], 1);
  serveur.Http().LibererSessions();
  EXPECT_EQ(serveur.Http().ActualiserSessions()[0], 0);

  // Starting again on the same port works only if the stop has really released it.
  serveur.Http().Activer(port);
  EXPECT_TRUE(ReponduParLeServeur(port));
  // A port that is taken is reported.
  TServeurHttp autre(ioc);
  // The first server is listening on this port again, so the second cannot take it. The failed
  // start must leave it inactive.
  EXPECT_THROW(autre.Activer(port), std::exception);
  EXPECT_FALSE(autre.EstActif());
}

}  // namespace
}  // namespace valdrix
