#pragma once
// Answers "BRENKINTERFACEWEB_REQUEST" on UDP so that browsers of the local network find the
// server's HTTP port.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace valdrix {

class DecouverteUdp {
 public:
  // Binds every local address on `port`; throws boost::system::system_error when it cannot.
  DecouverteUdp(boost::asio::io_context& ioc, std::uint16_t port, int portHttp);
  ~DecouverteUdp();
  std::uint16_t Port() const;

 private:
  struct Etat;
  std::shared_ptr<Etat> etat_;
};

}  // namespace valdrix
