/*
 * Fetches a URL over HTTP or TLS, in two ways that share the address parser, the request builder
 * and the status check. The simple way uses blocking calls and follows no redirection. The limited
 * way runs each network step asynchronously on a private io_context, against one deadline that
 * covers the whole chain of redirections. It filters addresses before connecting and checks the
 * connected one again. Network failures reach the caller as ErreurHttp.
 */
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
#include <string_view>
#include <vector>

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

using Horloge = std::chrono::steady_clock;

http::request<http::empty_body> RequeteGet(const Cible& c) {
  http::request<http::empty_body> requete{http::verb::get, c.chemin, 11};
  requete.set(http::field::host, c.hote);
  requete.set(http::field::user_agent, "valdrix");
  // Each connection carries a single exchange, so the server is told not to keep it open.
  requete.set(http::field::connection, "close");
  return requete;
}

// One exchange; the answer whatever its status.
template <class Flux>
http::response<http::string_body> Echanger(Flux& flux, const Cible& c, std::chrono::milliseconds delai) {
  const auto requete = RequeteGet(c);
  // get_lowest_layer reaches the tcp_stream beneath a plain or a TLS stream alike, which lets one
  // template serve both.
  beast::get_lowest_layer(flux).expires_after(delai);
  http::write(flux, requete);
  beast::flat_buffer tampon;
  http::response<http::string_body> reponse;
  beast::get_lowest_layer(flux).expires_after(delai);
  http::read(flux, tampon, reponse);
  return reponse;
}

// Takes the body out of the response without copying it. A redirection that was not followed ends
// here too, as "HTTP 301" for instance.
std::string Corps(http::response<http::string_body>&& reponse) {
  if (reponse.result_int() < 200 || reponse.result_int() >= 300) {
    throw ErreurHttp("HTTP " + std::to_string(reponse.result_int()));
  }
  return std::move(reponse.body());
}

// Other 3xx statuses, such as 304, name no new address to fetch; they count as final and Corps
// rejects them.
bool EstRedirection(unsigned statut) {
  return statut == 301 || statut == 302 || statut == 303 || statut == 307 || statut == 308;
}

// The address a Location header names, from the address that answered it.
std::string AdresseSuivante(const Cible& depuis, std::string_view location) {
  const std::string loc(location);
  if (loc.rfind("http://", 0) == 0 || loc.rfind("https://", 0) == 0) return loc;
  const std::string schema = depuis.https ? "https:" : "http:";
  // Tested before the single slash, which "//k/c" would also match and so wrongly stay on the
  // current host.
  if (loc.rfind("//", 0) == 0) return schema + loc;
  if (loc.rfind('/', 0) == 0) return schema + "//" + depuis.hote + ":" + depuis.port + loc;
  throw ErreurHttp("unusable redirection " + loc);
}

// The time left is cut to whole milliseconds, so less than one millisecond counts as expired.
std::chrono::milliseconds Reste(Horloge::time_point fin) {
  const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now());
  if (reste.count() <= 0) throw ErreurHttp("timed out");
  return reste;
}

// The resolved addresses the limits let the server connect to.
std::vector<tcp::endpoint> AdressesAdmises(const tcp::resolver::results_type& resolues, const TLimitesGet& limites,
                                           const std::string& hote) {
  // One admitted address is enough to go on; the refused ones are dropped before any connection
  // attempt.
  std::vector<tcp::endpoint> admises;
  for (const auto& r : resolues) {
    if (!limites.adresseAdmise || limites.adresseAdmise(r.endpoint().address())) admises.push_back(r.endpoint());
  }
  if (admises.empty()) throw ErreurHttp("address refused: " + hote);
  return admises;
}

// Runs one asynchronous step to its end, or throws at the deadline. Beast's stream timeouts
// hold for asynchronous operations only, hence every step of a limited GET is one.
template <class Lancer>
void Etape(asio::io_context& ioc, Horloge::time_point fin, Lancer&& lancer) {
  // The completion handler refers to these locals. After a timeout it may still be pending, so the
  // io_context must not run again: callers let the exception unwind and destroy it.
  boost::system::error_code erreur;
  bool fini = false;
  lancer([&](boost::system::error_code ec, auto&&...) {
    erreur = ec;
    fini = true;
  });
  // A finished step leaves the context stopped for lack of work. Without restart, the next run_for
  // would return at once and the step would look timed out.
  ioc.restart();
  ioc.run_for(Reste(fin));
  if (!fini) throw ErreurHttp("timed out");
  if (erreur) throw ErreurHttp(erreur.message());
}

// One request of a GET within limits: connected only to an admitted address.
http::response<http::string_body> EchangerAdmis(const Cible& c, const TLimitesGet& limites,
                                                Horloge::time_point fin) {
  // Declared first so that it is destroyed last, after the resolver and streams that use it.
  asio::io_context ioc;
  tcp::resolver resolveur(ioc);
  tcp::resolver::results_type resolues;
  Etape(ioc, fin, [&](auto fait) {
    resolveur.async_resolve(c.hote, c.port, [&resolues, fait](boost::system::error_code ec, tcp::resolver::results_type r) {
      // The results are stored before `fait` marks the step finished, because the code after Etape
      // reads them.
      resolues = std::move(r);
      fait(ec);
    });
  });
  const auto adresses = AdressesAdmises(resolues, limites, c.hote);
  auto connecter = [&](beast::tcp_stream& couche) {
    tcp::endpoint connectee;
    Etape(ioc, fin, [&](auto fait) {
      // Tries the admitted endpoints in turn until one accepts, and reports which one did.
      couche.async_connect(adresses, [&connectee, fait](boost::system::error_code ec, const tcp::endpoint& e) {
        connectee = e;
        fait(ec);
      });
    });
    // Whatever the list held, what counts is where the connection went.
    if (limites.adresseAdmise && !limites.adresseAdmise(connectee.address())) {
      throw ErreurHttp("address refused: " + connectee.address().to_string());
    }
  };
  auto echanger = [&](auto& flux) {
    // Beast does not copy the message for an asynchronous write, so it must live until that step
    // ends.
    const auto requete = RequeteGet(c);
    Etape(ioc, fin, [&](auto fait) { http::async_write(flux, requete, fait); });
    beast::flat_buffer tampon;
    // A parser is used instead of a plain response because it lets the body limit be set before
    // reading. A body over the limit fails the read, which Etape turns into ErreurHttp.
    http::response_parser<http::string_body> lecteur;
    if (limites.iTailleMax > 0) lecteur.body_limit(limites.iTailleMax);
    Etape(ioc, fin, [&](auto fait) { http::async_read(flux, tampon, lecteur, fait); });
    return lecteur.release();
  };
  if (!c.https) {
    beast::tcp_stream flux(ioc);
    connecter(flux);
    return echanger(flux);
  }
  asio::ssl::context ctx(asio::ssl::context::tls_client);
  ctx.set_default_verify_paths();
  ctx.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> flux(ioc, ctx);
  // Must precede the handshake, whose first message carries this name so that the server can
  // choose its certificate.
  if (!SSL_set_tlsext_host_name(flux.native_handle(), c.hote.c_str())) {
    throw ErreurHttp("cannot set the TLS server name");
  }
  // The certificate must match the name in the URL, in addition to having a valid chain.
  flux.set_verify_callback(asio::ssl::host_name_verification(c.hote));
  // The TCP layer is connected and its address checked before the TLS handshake sends anything.
  connecter(beast::get_lowest_layer(flux));
  Etape(ioc, fin, [&](auto fait) { flux.async_handshake(asio::ssl::stream_base::client, fait); });
  return echanger(flux);
}

}  // namespace

// Parsing stays outside the try since it already throws ErreurHttp. Inside, only Beast's system
// errors are converted; an ErreurHttp from Corps passes through unchanged.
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
      return Corps(Echanger(flux, c, delai));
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
    return Corps(Echanger(flux, c, delai));
  } catch (const beast::system_error& e) {
    throw ErreurHttp(e.code().message());
  }
}

std::string HttpGet(const std::string& url, const TLimitesGet& limites) {
  // Fixed once, before the loop: with a 10-second limit, a first request taking 7 leaves 3 for all
  // that follow.
  const auto fin = Horloge::now() + limites.delai;
  std::string adresse = url;
  for (int redirections = 0;; ++redirections) {
    // Each new address is parsed, resolved and filtered again, so a redirection cannot bypass the
    // limits.
    const Cible c = Analyser(adresse);
    http::response<http::string_body> reponse;
    try {
      reponse = EchangerAdmis(c, limites, fin);
    } catch (const beast::system_error& e) {
      throw ErreurHttp(e.code().message());
    }
    const auto location = reponse.find(http::field::location);
    // A redirection status without a Location also goes to Corps, which throws its status.
    if (!EstRedirection(reponse.result_int()) || location == reponse.end()) return Corps(std::move(reponse));
    // With a maximum of 2, at most three requests are made; with 0, the first redirection throws.
    if (redirections >= limites.iRedirectionsMax) throw ErreurHttp("too many redirections");
    adresse = AdresseSuivante(c, location->value());
  }
}

}  // namespace valdrix
