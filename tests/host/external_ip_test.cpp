/*
 * Runs TrouverIPExterne against small HTTP servers on the loopback address, so that no real echo
 * service is contacted. EchoIP serves from its own thread and shares the recorded paths with the
 * test under a mutex, while PortFerme supplies ports where nobody listens. The tests fill a
 * TEnr_Interface with these addresses, then check the returned text, the pages asked for or the
 * log.
 */
#include "host/external_ip.hpp"

#include "base/log.hpp"
#include "support/test_folder.hpp"

#include <boost/asio.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace valdrix {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A loopback HTTP server that answers every request with one fixed body and records the paths.
class EchoIP {
 public:
  // Port 0 lets the system choose a free port, which Port() then reports. The thread starts in the
  // body, once every member it uses has been built, including those declared after it.
  explicit EchoIP(std::string corps) : corps_(std::move(corps)), accepteur_(ioc_, {tcp::v4(), 0}) {
    accepteur_.listen();
    thread_ = std::thread([this] { Servir(); });
  }
  // The order matters: the flag is raised first, then a throwaway connection wakes the blocking
  // accept so that Servir sees the flag and leaves its loop. Joining comes before the members the
  // thread uses are destroyed.
  ~EchoIP() {
    fin_ = true;
    boost::system::error_code ec;
    tcp::socket s(ioc_);
    s.connect({asio::ip::make_address("127.0.0.1"), Port()}, ec);
    thread_.join();
  }
  std::uint16_t Port() const { return accepteur_.local_endpoint().port(); }
  std::vector<std::string> Chemins() {
    std::lock_guard l(m_);
    return chemins_;
  }

 private:
  void Servir() {
    while (!fin_) {
      tcp::socket s(ioc_);
      boost::system::error_code ec;
      accepteur_.accept(s, ec);
      if (ec || fin_) continue;
      asio::streambuf b;
      asio::read_until(s, b, "\r\n\r\n", ec);
      std::string ligne;
      std::istream in(&b);
      std::getline(in, ligne);
      {
        std::lock_guard l(m_);
        // The path lies between the two spaces of the request line: for "GET /ip5 HTTP/1.1" the
        // second space is at 8, so four characters are taken from index 4.
        chemins_.push_back(ligne.substr(4, ligne.find(' ', 4) - 4));
      }
      const std::string reponse = "HTTP/1.1 200 OK\r\nContent-Length: " +
                                  std::to_string(corps_.size()) + "\r\nConnection: close\r\n\r\n" + corps_;
      asio::write(s, asio::buffer(reponse), ec);
    }
  }
  std::string corps_;
  asio::io_context ioc_;
  tcp::acceptor accepteur_;
  std::atomic<bool> fin_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> chemins_;
};

std::uint16_t PortFerme() {
  asio::io_context ioc;
  tcp::acceptor a(ioc, {tcp::v4(), 0});
  return a.local_endpoint().port();  // closed again when `a` goes
}

TEST(TrouverIPExterne, NothingConfiguredAsksNobody) {
  EXPECT_EQ(TrouverIPExterne(TEnr_Interface{}), "");
}

TEST(TrouverIPExterne, AsksOneNumberedPageOfTheEchoSitesAndTrimsTheAnswer) {
  EchoIP echo(" \t80.12.1.1\r\n");
  TEnr_Interface c;
  c.sSiteEchoIP1 = "http://127.0.0.1:" + std::to_string(echo.Port()) + "/";
  c.sSiteEchoIP2 = "http://127.0.0.1:" + std::to_string(echo.Port()) + "/second";
  EXPECT_EQ(TrouverIPExterne(c, 1ms), "80.12.1.1");
  const auto chemins = echo.Chemins();
  ASSERT_EQ(chemins.size(), 1u);
  const std::string& p = chemins[0];
  // Either site may be the one asked, so both forms are accepted: "/ip" and five characters make
  // 8, "/second/ip" and five make 15.
  const bool premier = p.size() == 8 && p.rfind("/ip", 0) == 0 && p[3] >= '1' && p[3] <= '9';
  const bool second = p.rfind("/second/ip", 0) == 0 && p.size() == 15;
  EXPECT_TRUE(premier || second) << p;
}

TEST(TrouverIPExterne, TheEchoServiceFirst) {
  EchoIP echo("81.1.1.1");
  TEnr_Interface c;
  c.sServiceEchoIP = "http://127.0.0.1:" + std::to_string(echo.Port()) + "/";
  c.sSiteEchoIP1 = c.sSiteEchoIP2 = "http://127.0.0.1:" + std::to_string(PortFerme());
  EXPECT_EQ(TrouverIPExterne(c, 1ms), "81.1.1.1");
}

TEST(TrouverIPExterne, WithoutAnswerTenAttemptsAndTenLogLines) {
  test::DossierTest dossier;
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  TEnr_Interface c;
  const std::string ferme = "http://127.0.0.1:" + std::to_string(PortFerme());
  // Nobody listens on these three addresses. The count below must be ten, and no line may mention
  // "https", the scheme of the service address.
  c.sServiceEchoIP = "https://127.0.0.1:" + std::to_string(PortFerme()) + "/";
  c.sSiteEchoIP1 = c.sSiteEchoIP2 = ferme;
  EXPECT_EQ(TrouverIPExterne(c, 1ms), "");
  const auto journal = test::DossierTest::Lire(
      dossier.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  std::size_t n = 0;
  for (auto pos = journal.find(">>TrouverIPExterne (http): "); pos != std::string::npos;
       pos = journal.find(">>TrouverIPExterne (http): ", pos + 1))
    ++n;
  EXPECT_EQ(n, 10u) << journal;
  EXPECT_EQ(journal.find("https"), std::string::npos);
}

}  // namespace
}  // namespace valdrix
