#include "host/udp_discovery.hpp"

#include <boost/asio/post.hpp>

#include <chrono>
#include <future>
#include <string>
#include <string_view>

namespace valdrix {

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {
constexpr std::string_view REQUETE = "BRENKINTERFACEWEB_REQUEST";
}

// Owned by the pending operations too, so the socket outlives a close that races a receive.
struct DecouverteUdp::Etat : std::enable_shared_from_this<DecouverteUdp::Etat> {
  Etat(asio::io_context& ioc, std::uint16_t port, int portHttp)
      : socket(ioc, udp::endpoint(udp::v4(), port)),
        reponse("BRENKINTERFACEWEB_RESPONSE:" + std::to_string(portHttp)) {}

  void Recevoir() {
    socket.async_receive_from(asio::buffer(tampon), emetteur,
                              [self = shared_from_this()](boost::system::error_code ec,
                                                          std::size_t n) { self->Recu(ec, n); });
  }

  void Recu(boost::system::error_code ec, std::size_t n) {
    if (ec == asio::error::operation_aborted || !socket.is_open()) return;
    if (!ec && std::string_view(tampon.data(), n) == REQUETE) {
      boost::system::error_code ignore;
      socket.send_to(asio::buffer(reponse), emetteur, 0, ignore);
    }
    Recevoir();
  }

  udp::socket socket;
  udp::endpoint emetteur;
  std::array<char, 512> tampon{};
  const std::string reponse;
};

DecouverteUdp::DecouverteUdp(asio::io_context& ioc, std::uint16_t port, int portHttp)
    : etat_(std::make_shared<Etat>(ioc, port, portHttp)) {
  asio::post(etat_->socket.get_executor(), [e = etat_] { e->Recevoir(); });
}

DecouverteUdp::~DecouverteUdp() {
  // The socket belongs to the network threads; close it there and wait, so the port is free
  // for the next start of the interfaces.
  auto ferme = std::make_shared<std::promise<void>>();
  auto attente = ferme->get_future();
  asio::post(etat_->socket.get_executor(), [e = etat_, ferme] {
    boost::system::error_code ignore;
    e->socket.close(ignore);
    ferme->set_value();
  });
  attente.wait_for(std::chrono::seconds(2));
}

std::uint16_t DecouverteUdp::Port() const { return etat_->socket.local_endpoint().port(); }

}  // namespace valdrix
