#include "http/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/version.hpp>

#include <optional>

namespace valdrix {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

bool EstHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }

namespace {

struct Cible {
  bool https = false;
  std::string hote;
  std::string port;
  std::string chemin;
};

Cible Analyser(const std::string& url) {
  Cible c;
  std::string reste;
  if (url.rfind("https://", 0) == 0) {
    c.https = true;
    reste = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    reste = url.substr(7);
  } else {
    throw ErreurHttp("unsupported address " + url);
  }
  const auto barre = reste.find('/');
  std::string autorite = reste.substr(0, barre);
  c.chemin = barre == std::string::npos ? "/" : reste.substr(barre);
  const auto deuxPoints = autorite.rfind(':');
  if (deuxPoints != std::string::npos && autorite.find(']') == std::string::npos) {
    c.port = autorite.substr(deuxPoints + 1);
    autorite.resize(deuxPoints);
  } else {
    c.port = c.https ? "443" : "80";
  }
  c.hote = autorite;
  if (c.hote.empty() || c.port.empty()) throw ErreurHttp("invalid address " + url);
  return c;
}

template <class Flux>
std::string Echanger(Flux& flux, const Cible& c, std::chrono::milliseconds delai) {
  http::request<http::empty_body> requete{http::verb::get, c.chemin, 11};
  requete.set(http::field::host, c.hote);
  requete.set(http::field::user_agent, "valdrix");
  requete.set(http::field::connection, "close");
  beast::get_lowest_layer(flux).expires_after(delai);
  http::write(flux, requete);
  beast::flat_buffer tampon;
  http::response<http::string_body> reponse;
  beast::get_lowest_layer(flux).expires_after(delai);
  http::read(flux, tampon, reponse);
  if (reponse.result_int() < 200 || reponse.result_int() >= 300) {
    throw ErreurHttp("HTTP " + std::to_string(reponse.result_int()));
  }
  return std::move(reponse.body());
}

}  // namespace

std::string HttpGet(const std::string& url, std::chrono::milliseconds delai) {
  const Cible c = Analyser(url);
  try {
    asio::io_context ioc;
    tcp::resolver resolveur(ioc);
    const auto adresses = resolveur.resolve(c.hote, c.port);
    if (!c.https) {
      beast::tcp_stream flux(ioc);
      flux.expires_after(delai);
      flux.connect(adresses);
      return Echanger(flux, c, delai);
    }
    asio::ssl::context ctx(asio::ssl::context::tls_client);
    ctx.set_default_verify_paths();
    ctx.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> flux(ioc, ctx);
    if (!SSL_set_tlsext_host_name(flux.native_handle(), c.hote.c_str())) {
      throw ErreurHttp("cannot set the TLS server name");
    }
    flux.set_verify_callback(asio::ssl::host_name_verification(c.hote));
    beast::get_lowest_layer(flux).expires_after(delai);
    beast::get_lowest_layer(flux).connect(adresses);
    flux.handshake(asio::ssl::stream_base::client);
    return Echanger(flux, c, delai);
  } catch (const beast::system_error& e) {
    throw ErreurHttp(e.code().message());
  }
}

}  // namespace valdrix
