// http_bench_server PORT FOLDER: the real HTTP server without a database, for the load benchmark
// (bench/http_load.sh --fixture). Kiosk commands (30000..39999) reach an echo session, so the
// whole road of a JSON command is measured: extraction, routing, session lock, handler, answer.

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "http/command.hpp"
#include "http/http_server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// Answers a command with its own type and a running count, so the handler adds almost no work of
// its own to what is measured. The count is a plain long, so two calls to one session must never
// overlap; the session lock has to keep them apart.
class SessionEcho final : public valdrix::ISessionApplication {
 public:
  explicit SessionEcho(std::string idSession) : idSession_(std::move(idSession)) {}
  void TraiterRequete(const valdrix::TRequeteHttp&, valdrix::TReponseHttp& reponse,
                      const valdrix::TCommandeRecue& commande) override {
    auto r = valdrix::EnveloppeJSON(idSession_, 0, commande.TypeRecu());
    r["commandes"] = ++commandes_;
    reponse.message.body() = valdrix::EcrireJSON(r);
  }

 private:
  std::string idSession_;
  long commandes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: http_bench_server PORT FOLDER\n";
    return 2;
  }
  valdrix::TEnr_Interface& c = valdrix::ConfigInterface();
  c.iPort = std::atoi(argv[1]);
  c.sCheminTemporaire = std::string(argv[2]) + "/";
  c.sIP_Interne = "127.0.0.1";
  c.sIP_Externe = "127.0.0.1";
  c.iCodeCentre = 1;

  boost::asio::io_context reseau;
  // io_context::run returns as soon as no work is left. The threads start before the server has
  // queued anything, so without this guard they could end at once and leave nobody to answer.
  auto garde = boost::asio::make_work_guard(reseau);
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0 when the count is unknown; the minimum of 2 still gives a
  // working pool.
  const unsigned n = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < n; ++i) threads.emplace_back([&] { reseau.run(); });

  {
    valdrix::TServeurHttp http(reseau);
    http.Sessions().DefinirFabrique(valdrix::Application::Borne, [](const valdrix::ContexteSession& ctx) {
      return valdrix::SessionCreee{std::make_shared<SessionEcho>(ctx.idSession), ctx.idSession};
    });
    http.Activer(c.iPort);
    std::cout << "http_bench_server listening on " << http.Port() << std::endl;

    // The signals have a context of their own, run by the main thread alone. Its single wait is
    // its only work, so run returns after the first SIGINT or SIGTERM and the block ends,
    // destroying the server while the network threads still run.
    boost::asio::io_context attente;
    boost::asio::signal_set signaux(attente, SIGINT, SIGTERM);
    signaux.async_wait([](boost::system::error_code, int) {});
    attente.run();
  }
  garde.reset();
  reseau.stop();
  for (auto& t : threads) t.join();
  return 0;
}
