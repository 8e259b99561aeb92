#pragma once
// A small blocking HTTP(S) client for the server's few outgoing requests. Certificates are
// checked against the system's trust store.

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace valdrix {

struct ErreurHttp : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// GET `url` ("http://host[:port]/path" or "https://..."); the body of a 2xx answer.
// Throws ErreurHttp with a readable message otherwise.
std::string HttpGet(const std::string& url, std::chrono::milliseconds delai);

bool EstHttps(const std::string& url);

// What a GET of an address that came from outside may do.
struct TLimitesGet {
  std::chrono::milliseconds delai{10000};  // connection and exchange, redirections included
  std::size_t iTailleMax = 0;               // largest body taken; 0: the parser's default
  int iRedirectionsMax = 0;                 // redirections followed
  // Whether the server may connect to an address: asked of every address the name resolves to
  // and of the one actually connected, at each redirection. Null: any.
  std::function<bool(const boost::asio::ip::address&)> adresseAdmise;
};

// GET `url` within `limites`: the body of the final 2xx answer. Throws ErreurHttp otherwise.
std::string HttpGet(const std::string& url, const TLimitesGet& limites);

}  // namespace valdrix
