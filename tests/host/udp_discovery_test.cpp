#include "host/udp_discovery.hpp"

#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace valdrix {
namespace {

namespace asio = boost::asio;
using udp = asio::ip::udp;

// Sends one datagram to the listener and returns the answer, or "" when none came in time.
std::string Demander(std::uint16_t port, const std::string& texte) {
  asio::io_context ioc;
  udp::socket socket(ioc, udp::endpoint(udp::v4(), 0));
  socket.send_to(asio::buffer(texte), udp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  std::array<char, 256> tampon{};
  udp::endpoint de;
  std::size_t recu = 0;
  bool fini = false;
  socket.async_receive_from(asio::buffer(tampon), de, [&](boost::system::error_code ec, std::size_t n) {
    if (!ec) recu = n;
    fini = true;
  });
  ioc.run_for(std::chrono::milliseconds(500));
  return fini ? std::string(tampon.data(), recu) : std::string();
}

TEST(DecouverteUdp, AnswersTheExactRequestOnly) {
  asio::io_context reseau;
  auto travail = asio::make_work_guard(reseau);
  std::thread t([&] { reseau.run(); });
  {
    DecouverteUdp decouverte(reseau, 0, 8083);
    const auto port = decouverte.Port();
    EXPECT_EQ(Demander(port, "BRENKINTERFACEWEB_REQUEST"), "BRENKINTERFACEWEB_RESPONSE:8083");
    for (const char* autre : {"brenkinterfaceweb_request", "BRENKINTERFACEWEB_REQUEST\n",
                              "BRENKINTERFACEWEB_REQUES", "x"}) {
      EXPECT_EQ(Demander(port, autre), "") << autre;
    }
    // Still answering after the ignored ones.
    EXPECT_EQ(Demander(port, "BRENKINTERFACEWEB_REQUEST"), "BRENKINTERFACEWEB_RESPONSE:8083");
  }
  // Closing frees the port at once, so the next start of the interfaces can bind it again.
  std::uint16_t port = 0;
  {
    DecouverteUdp premier(reseau, 0, 1);
    port = premier.Port();
  }
  {
    DecouverteUdp second(reseau, port, 2);
    EXPECT_EQ(Demander(port, "BRENKINTERFACEWEB_REQUEST"), "BRENKINTERFACEWEB_RESPONSE:2");
  }
  travail.reset();
  reseau.stop();
  t.join();
}

}  // namespace
}  // namespace valdrix
