/*
 * Opens an IPv4 port, accepts connections one after another and hands each socket to the owner's
 * callback. Ouvrir runs in the caller's thread and must succeed before Demarrer starts the loop.
 * From then on the accept handlers, the retry timer and the closing all run on one strand, so they
 * need no lock. Each pending handler holds a shared_ptr to the listener, which must therefore be
 * owned by one.
 */
#include "http/listener.hpp"

#include "base/log.hpp"

#include <boost/asio/post.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <future>

namespace valdrix {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Errors are dropped on purpose: a connection that refuses an option is still usable without it.
void OptionsSocket(tcp::socket& socket) {
  error_code ignore;
  socket.set_option(asio::socket_base::keep_alive(true), ignore);
  socket.set_option(tcp::no_delay(true), ignore);
  const int idle = 5;
  const int intervalle = 1;
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &intervalle, sizeof intervalle);
}

}  // namespace

EchecOuverturePort::EchecOuverturePort(error_code c, bool liaison)
    : std::runtime_error(c.message()), code(c), bLiaison(liaison) {}

std::string AdresseDistante(const tcp::socket& socket) {
  boost::system::error_code ec;
  const auto distant = socket.remote_endpoint(ec);
  if (ec) return {};
  const auto a = distant.address();
  return a.is_v6() && a.to_v6().is_v4_mapped()
             ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6()).to_string()
             : a.to_string();
}

TEcouteTcp::TEcouteTcp(asio::io_context& reseau, std::string nom, SurConnexion surConnexion)
    : reseau_(reseau),
      nom_(std::move(nom)),
      surConnexion_(std::move(surConnexion)),
      strand_(asio::make_strand(reseau)),
      accepteur_(strand_),
      pause_(strand_) {}

void TEcouteTcp::Ouvrir(int port) {
  const tcp::endpoint point(asio::ip::address_v4::any(), static_cast<std::uint16_t>(port));
  error_code ec;
  bool liaison = false;
  accepteur_.open(point.protocol(), ec);
  if (!ec) accepteur_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) {
    // Only a failure of this call sets `liaison`; an error of open, set_option or listen is thrown
    // with it false.
    accepteur_.bind(point, ec);
    liaison = static_cast<bool>(ec);
  }
  if (!ec) accepteur_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignore;
    accepteur_.close(ignore);
    throw EchecOuverturePort(ec, liaison);
  }
  // Read back from the socket, because with port 0 the system has chosen the number.
  port_ = accepteur_.local_endpoint().port();
}

void TEcouteTcp::Demarrer() {
  asio::post(strand_, [self = shared_from_this()] { self->Accepter(); });
}

void TEcouteTcp::Accepter() {
  accepteur_.async_accept(asio::make_strand(reseau_), [self = shared_from_this()](error_code ec, tcp::socket s) {
    self->SurAccepte(ec, std::move(s));
  });
}

void TEcouteTcp::SurAccepte(const error_code& ec, tcp::socket socket) {
  // An accept may have succeeded just before Fermer ran; its socket is then dropped here and the
  // loop ends.
  if (!accepteur_.is_open() || ec == asio::error::operation_aborted) return;
  if (ec) {
    // Out of descriptors or a transient failure: wait a little instead of spinning.
    EcrireFichierLog(nom_ + " accept: " + ec.message());
    pause_.expires_after(std::chrono::milliseconds(50));
    pause_.async_wait([self = shared_from_this()](error_code e) {
      if (!e) self->Accepter();
    });
    return;
  }
  OptionsSocket(socket);
  // Runs on the acceptor's strand before the next accept, so a slow callback delays every later
  // connection.
  surConnexion_(std::move(socket));
  Accepter();
}

void TEcouteTcp::Fermer() {
  auto fermer = [self = shared_from_this()] {
    error_code ignore;
    self->accepteur_.close(ignore);
    self->pause_.cancel();
  };
  // Waiting here for a job posted to this same strand would block until the timeout.
  if (strand_.running_in_this_thread()) {
    fermer();
    return;
  }
  // Shared with the posted job, which may still run after the two-second wait has given up.
  auto fait = std::make_shared<std::promise<void>>();
  auto attente = fait->get_future();
  asio::post(strand_, [fermer, fait] {
    fermer();
    fait->set_value();
  });
  attente.wait_for(std::chrono::seconds(2));
}

}  // namespace valdrix
