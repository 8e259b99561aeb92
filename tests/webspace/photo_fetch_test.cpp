// Pictures handed in by address: which addresses the server may reach, and what it takes from a
// "data:" address or from a small HTTP server of the test's own (on loopback, which the tests
// admit explicitly since the server itself never would).

#include "webspace/photo_fetch.hpp"

#include "base/base64.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <thread>

namespace valdrix {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

const std::string PNG = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x01');
const std::string JPEG = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, '\x02');

std::string DataUrl(const std::string& type, const std::string& octets) {
  const auto* debut = reinterpret_cast<const unsigned char*>(octets.data());
  return "data:" + type + ";base64," + EncoderBase64(std::span<const unsigned char>(debut, octets.size()));
}

// Answers by path: /photo.png, /texte.txt, /grande (20 MB), /lent (after 2 s), /r<n> a chain
// of n redirections to /photo.png, /ailleurs a redirection to another loopback address.
class ServeurImages {
 public:
  ServeurImages() : accepteur_(ioc_, tcp::endpoint(asio::ip::make_address("0.0.0.0"), 0)) {
    fil_ = std::thread([this] { Servir(); });
  }
  ~ServeurImages() {
    arret_ = true;
    asio::io_context ioc;
    tcp::socket reveil(ioc);
    boost::system::error_code ec;
    reveil.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), Port()), ec);
    fil_.join();
  }
  unsigned short Port() const { return accepteur_.local_endpoint().port(); }
  std::string Adresse(const std::string& chemin) const {
    return "http://127.0.0.1:" + std::to_string(Port()) + chemin;
  }
  int Requetes() const { return requetes_; }

 private:
  void Servir() {
    while (!arret_) {
      tcp::socket socket(ioc_);
      boost::system::error_code ec;
      accepteur_.accept(socket, ec);
      if (ec || arret_) continue;
      beast::flat_buffer tampon;
      http::request<http::string_body> requete;
      http::read(socket, tampon, requete, ec);
      if (ec) continue;
      ++requetes_;
      http::write(socket, Reponse(std::string(requete.target())), ec);
    }
  }

  http::response<http::string_body> Reponse(const std::string& chemin) {
    http::response<http::string_body> r{http::status::ok, 11};
    if (chemin == "/photo.png") {
      r.body() = PNG;
    } else if (chemin == "/texte.txt") {
      r.body() = "bonjour";
    } else if (chemin == "/grande") {
      r.body() = PNG + std::string(20 * 1024 * 1024, '\0');
    } else if (chemin == "/lent") {
      std::this_thread::sleep_for(2s);
      r.body() = PNG;
    } else if (chemin.rfind("/r", 0) == 0) {
      const int n = std::stoi(chemin.substr(2));
      r.result(http::status::found);
      r.set(http::field::location, n <= 1 ? "/photo.png" : "/r" + std::to_string(n - 1));
    } else if (chemin == "/ailleurs") {
      r.result(http::status::moved_permanently);
      r.set(http::field::location, "http://127.0.0.2:" + std::to_string(Port()) + "/photo.png");
    } else {
      r.result(http::status::not_found);
    }
    r.prepare_payload();
    return r;
  }

  asio::io_context ioc_;
  tcp::acceptor accepteur_;
  std::atomic<bool> arret_{false};
  std::atomic<int> requetes_{0};
  std::thread fil_;
};

TEST(PhotoAdresse, OnlyInternetAddressesArePublic) {
  for (const char* a : {"127.0.0.1", "127.8.9.10", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.1",
                        "169.254.169.254", "100.64.0.1", "0.0.0.0", "224.0.0.1", "255.255.255.255", "::1", "::",
                        "fe80::1", "fc00::1", "fd12:3456::1", "::ffff:127.0.0.1", "::ffff:192.168.0.1",
                        "64:ff9b::a00:1", "ff02::1"}) {
    EXPECT_FALSE(AdressePublique(asio::ip::make_address(a))) << a;
  }
  for (const char* a : {"8.8.8.8", "93.184.216.34", "172.32.0.1", "2001:4860:4860::8888", "::ffff:8.8.8.8"}) {
    EXPECT_TRUE(AdressePublique(asio::ip::make_address(a))) << a;
  }
}

TEST(PhotoAdresse, DataAddressesGiveTheirPictureWhenItIsOne) {
  EXPECT_EQ(RecupererPhoto(DataUrl("image/png", PNG)).sExtension, "png");
  const TPhotoRecue jpeg = RecupererPhoto(DataUrl("image/jpeg", JPEG));
  EXPECT_EQ(jpeg.sExtension, "jpg");
  EXPECT_EQ(jpeg.sOctets, JPEG);
  // The type the address claims counts for nothing: the bytes decide.
  EXPECT_EQ(RecupererPhoto(DataUrl("text/plain", PNG)).sExtension, "png");

  TLimitesPhoto petites;
  petites.iTailleMax = 1000;
  for (const std::string& refusee :
       {DataUrl("image/png", "bonjour, ceci est un texte"), std::string("data:image/png;base64,%%%%"),
        std::string("data:image/png,") + PNG, std::string("data:image/png;base64"), std::string("file:///etc/passwd"),
        std::string("ftp://example.org/photo.png"), std::string("photo.png"), std::string()}) {
    EXPECT_THROW(RecupererPhoto(refusee), PhotoRefusee) << refusee;
  }
  EXPECT_THROW(RecupererPhoto(DataUrl("image/png", PNG + std::string(1000, 'x')), petites), PhotoRefusee);
}

TEST(PhotoAdresse, HttpPicturesWithinTheLimits) {
  ServeurImages serveur;
  TLimitesPhoto boucle;
  boucle.delai = 1s;
  boucle.adresseAdmise = [](const asio::ip::address& a) { return a == asio::ip::make_address("127.0.0.1"); };

  EXPECT_EQ(RecupererPhoto(serveur.Adresse("/photo.png"), boucle).sOctets, PNG);
  // Three redirections are followed, a fourth is not.
  EXPECT_EQ(RecupererPhoto(serveur.Adresse("/r3"), boucle).sExtension, "png");
  for (const char* chemin : {"/r4", "/texte.txt", "/grande", "/absente"}) {
    EXPECT_THROW(RecupererPhoto(serveur.Adresse(chemin), boucle), PhotoRefusee) << chemin;
  }

  // A redirection to an address that is not admitted is not followed.
  const int avant = serveur.Requetes();
  EXPECT_THROW(RecupererPhoto(serveur.Adresse("/ailleurs"), boucle), PhotoRefusee);
  EXPECT_EQ(serveur.Requetes(), avant + 1);
  // Left to itself the server reaches no address of this machine, by number or by name.
  EXPECT_THROW(RecupererPhoto(serveur.Adresse("/photo.png")), PhotoRefusee);
  EXPECT_THROW(RecupererPhoto("http://localhost:" + std::to_string(serveur.Port()) + "/photo.png"), PhotoRefusee);
  EXPECT_EQ(serveur.Requetes(), avant + 1);
  // Last: the server answers it late and serves nobody meanwhile.
  EXPECT_THROW(RecupererPhoto(serveur.Adresse("/lent"), boucle), PhotoRefusee);
}

}  // namespace
}  // namespace valdrix
