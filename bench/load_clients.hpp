#pragma once
// What the load programs of bench/ share: browsers' HTTP requests, JSON commands and push
// channels written as coroutines on one io_context, so that one thread holds thousands of them,
// and the server's resident memory and descriptors as /proc shows them.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace valdrix::charge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Reponse = http::response<http::string_body>;
using nlohmann::json;

inline constexpr auto jeton = asio::as_tuple(asio::use_awaitable);
// Longer than any answer of a loaded server, shorter than a hang.
inline constexpr std::chrono::seconds DELAI_REPONSE{30};

inline tcp::endpoint Boucle(int port, const char* adresse = "127.0.0.1") {
  return {asio::ip::make_address_v4(adresse), static_cast<unsigned short>(port)};
}

// A connection from `source` (any loopback address: the kiosks are told apart by theirs).
inline asio::awaitable<error_code> Connecter(beast::tcp_stream& flux, int port, const std::string& source) {
  auto& socket = flux.socket();
  error_code ec;
  socket.open(tcp::v4(), ec);
  if (!ec && source != "127.0.0.1") socket.bind(Boucle(0, source.c_str()), ec);
  if (ec) co_return ec;
  flux.expires_after(DELAI_REPONSE);
  auto [e] = co_await flux.async_connect(Boucle(port), jeton);
  co_return e;
}

// One browser's keep-alive connection; a connection the server closed meanwhile (its idle
// limit) is made again once, as a browser does.
class ConnexionHttp {
 public:
  ConnexionHttp(asio::any_io_executor ex, int port, std::string source = "127.0.0.1")
      : executeur_(std::move(ex)), port_(port), source_(std::move(source)) {}

  asio::awaitable<std::optional<Reponse>> Envoyer(http::verb methode, std::string cible, std::string corps = {},
                                                  std::string agent = {}) {
    http::request<http::string_body> requete{methode, cible, 11};
    requete.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    if (!agent.empty()) requete.set(http::field::user_agent, agent);
    if (methode == http::verb::post) requete.set(http::field::content_type, "application/json");
    requete.body() = std::move(corps);
    requete.prepare_payload();
    for (int essai = 0; essai < 2; ++essai) {
      const bool reprise = flux_ != nullptr;
      if (!flux_) {
        flux_ = std::make_unique<beast::tcp_stream>(executeur_);
        if (co_await Connecter(*flux_, port_, source_)) {
          flux_.reset();
          co_return std::nullopt;
        }
      }
      flux_->expires_after(DELAI_REPONSE);
      auto [ecE, nE] = co_await http::async_write(*flux_, requete, jeton);
      Reponse reponse;
      error_code ecL = ecE;
      if (!ecE) {
        auto [e, n] = co_await http::async_read(*flux_, tampon_, reponse, jeton);
        ecL = e;
      }
      if (!ecL) {
        if (!reponse.keep_alive()) Fermer();
        co_return reponse;
      }
      Fermer();
      if (!reprise) break;
    }
    co_return std::nullopt;
  }

  // A JSON command of an application (`chemin`: "/application/borne"); nullopt when it got no
  // JSON answer.
  asio::awaitable<std::optional<json>> Commande(const std::string& chemin, const json& corps) {
    auto reponse = co_await Envoyer(http::verb::post, chemin + "/json", corps.dump());
    if (!reponse || reponse->result() != http::status::ok) co_return std::nullopt;
    json lu = json::parse(reponse->body(), nullptr, false);
    if (lu.is_discarded() || !lu.is_object()) co_return std::nullopt;
    co_return lu;
  }

  void Fermer() {
    if (flux_) {
      error_code ignore;
      flux_->socket().shutdown(tcp::socket::shutdown_both, ignore);
      flux_->socket().close(ignore);
    }
    flux_.reset();
    tampon_.clear();
  }

 private:
  asio::any_io_executor executeur_;
  int port_;
  std::string source_;
  std::unique_ptr<beast::tcp_stream> flux_;
  beast::flat_buffer tampon_;
};

// A browser listening on a push channel: reads until the server ends it (a pending read is
// also what answers the server's pings).
struct CanalPoussee {
  explicit CanalPoussee(asio::any_io_executor ex) : ws(ex) {}
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer tampon;
  int messages = 0;
  bool ouvert = false;
  bool ferme = false;
  std::function<void(const std::string&)> surMessage;

  // Connection and handshake; true when the channel is open.
  asio::awaitable<bool> Ouvrir(int port, const std::string& source = "127.0.0.1") {
    if (co_await Connecter(beast::get_lowest_layer(ws), port, source)) co_return false;
    beast::get_lowest_layer(ws).expires_never();
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    auto [ec] = co_await ws.async_handshake("127.0.0.1:" + std::to_string(port), "/", jeton);
    ouvert = !ec;
    co_return ouvert;
  }

  static asio::awaitable<void> Ecouter(std::shared_ptr<CanalPoussee> canal) {
    for (;;) {
      auto [ec, n] = co_await canal->ws.async_read(canal->tampon, jeton);
      if (ec) break;
      ++canal->messages;
      if (canal->surMessage) canal->surMessage(beast::buffers_to_string(canal->tampon.data()));
      canal->tampon.consume(canal->tampon.size());
    }
    canal->ferme = true;
  }

  void Couper() {
    error_code ignore;
    beast::get_lowest_layer(ws).socket().close(ignore);
  }
};

// `n` tasks, `enParallele` at a time; returns when all are done.
inline asio::awaitable<void> EnParallele(int n, int enParallele, std::function<asio::awaitable<void>(int)> tache) {
  auto ex = co_await asio::this_coro::executor;
  auto suivant = std::make_shared<int>(0);
  const int travailleurs = std::min(n, enParallele);
  if (travailleurs <= 0) co_return;
  auto restants = std::make_shared<int>(travailleurs);
  auto fin = std::make_shared<asio::steady_timer>(ex, asio::steady_timer::time_point::max());
  for (int w = 0; w < travailleurs; ++w) {
    asio::co_spawn(
        ex,
        [=]() -> asio::awaitable<void> {
          for (int i = (*suivant)++; i < n; i = (*suivant)++) co_await tache(i);
          if (--*restants == 0) fin->cancel();
        },
        asio::detached);
  }
  // A worker may run to its end inside co_spawn, before this wait begins: the count decides.
  while (*restants > 0) co_await fin->async_wait(jeton);
}

inline asio::awaitable<void> Pause(std::chrono::milliseconds duree) {
  asio::steady_timer t(co_await asio::this_coro::executor, duree);
  co_await t.async_wait(jeton);
}

// ---- the server process, as /proc shows it ------------------------------------------------------

// Resident memory in MB (VmRSS); -1 when the process is gone.
inline double MemoireResidente(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  while (std::getline(status, ligne)) {
    if (ligne.rfind("VmRSS:", 0) == 0) return std::stod(ligne.substr(6)) / 1024.0;
  }
  return -1;
}

inline int Descripteurs(int pid) {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return ec ? -1 : n;
}

// Alive and not a zombie waiting for its parent.
inline bool Vivant(int pid) {
  if (::kill(pid, 0) != 0) return false;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string ligne;
  while (std::getline(status, ligne)) {
    if (ligne.rfind("State:", 0) == 0) return ligne.find('Z') == std::string::npos;
  }
  return false;
}

// One line for bench/run.
inline void Resultat(const std::string& scenario, double notre, const std::string& reference, const std::string& unite,
                     const std::string& objectif) {
  std::printf("RESULTAT\t%s\t%.1f\t%s\t%s\t%s\n", scenario.c_str(), notre, reference.c_str(), unite.c_str(),
              objectif.c_str());
  std::fflush(stdout);
}

}  // namespace valdrix::charge
