#pragma once
// A listening TCP port and its accept loop, shared by the HTTP server and the push channels.
// The acceptor lives on a strand of the network threads; every accepted socket gets TCP
// keep-alive (5 s idle, 1 s between probes, so that a screen unplugged from the network frees
// its connection quickly) and goes, on a strand of its own, to the owner's `surConnexion`.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace valdrix {

// Why a port could not be opened.
class EchecOuverturePort : public std::runtime_error {
 public:
  EchecOuverturePort(boost::system::error_code code, bool bLiaison);
  boost::system::error_code code;
  bool bLiaison;  // the bind failed: the port is taken (or reserved)
};

// The peer's IPv4 address as text (an IPv4-mapped IPv6 peer in its IPv4 form); "" when the
// socket has none.
std::string AdresseDistante(const boost::asio::ip::tcp::socket& socket);

class TEcouteTcp : public std::enable_shared_from_this<TEcouteTcp> {
 public:
  using SurConnexion = std::function<void(boost::asio::ip::tcp::socket socket)>;

  // `nom` starts the error-log lines of failed accepts ("ServeurHttp", "WebSocket 10001").
  TEcouteTcp(boost::asio::io_context& reseau, std::string nom, SurConnexion surConnexion);

  // Listens on `port` on every local IPv4 address (0: a free port). A port left in TIME_WAIT by
  // a previous start is reused; one that is listening is not. Throws EchecOuverturePort.
  void Ouvrir(int port);
  // Starts accepting.
  void Demarrer();
  // Closes the port; when called from another thread, returns once it is closed, so that the
  // port is free for the next opening.
  void Fermer();

  std::uint16_t Port() const { return port_.load(); }

 private:
  void Accepter();
  void SurAccepte(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& reseau_;
  const std::string nom_;
  SurConnexion surConnexion_;
  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::acceptor accepteur_;
  boost::asio::steady_timer pause_;
  std::atomic<std::uint16_t> port_{0};
};

}  // namespace valdrix
