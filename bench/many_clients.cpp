// Many browsers at once against a running valdrix, all from one thread: kiosk browsers listening on
// their kiosks' push channels, members logged in to the web space, then idle keep-alive
// connections, then more connections than the server takes. Reports what each step got and the
// server's resident memory after it. bench/many_clients starts the server and runs this.
//
//   many_clients PORT PID [--bornes N] [--canaux N] [--sessions N] [--inactives N]
//
// PORT: the server's HTTP port; PID: its process. Defaults: 10 kiosks (each a loopback address of
// its own, since a kiosk's session is its address), 1,000 push channels spread over them, 1,000
// web log-ins, 10,000 idle connections.

#include "load_clients.hpp"

#include <boost/beast/http/empty_body.hpp>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

using namespace valdrix::charge;

namespace {

// Puts a running server through a series of connection loads and reports what it answered and how
// much memory it held. One coroutine, Scenario, runs the steps in order, each fanned out through
// EnParallele, and takes a reading after each. Push channels stay open until the end, so later
// readings include them, while the log-in connections are closed before theirs. The idle
// connections are gathered in a Lot, whose counts tell where the server began to refuse. One
// thread runs all the coroutines, so they share plain counters and vectors without locks. main
// turns the result into the exit code.
struct Options {
  int port = 0;
  int pid = 0;
  int bornes = 10;
  int canaux = 1000;
  int sessions = 1000;
  int inactives = 10000;
};

// Serves both as the number of log-in tasks and as the number of connections they use, one for
// each.
constexpr int EN_PARALLELE_COMMANDES = 16;
// Bounds the connections being opened at one moment, not those held: a finished opening frees its
// place while its connection stays open.
constexpr int EN_PARALLELE_CONNEXIONS = 200;
constexpr const char* CHEMIN_BORNE = "/application/borne";
constexpr const char* CHEMIN_WEB = "/APPLICATION/SERVEURWEB";

// The first kiosk, k = 0, gets 127.0.1.1. main keeps the count at 250 or less, so the last part
// stays a legal address byte.
std::string AdresseBorne(int k) { return "127.0.1." + std::to_string(k + 1); }

// Reads /proc at the moment of the call, so its place in Scenario decides what is measured. A
// process that is gone shows as -1.
void Etape(const Options& o, const std::string& quoi) {
  std::printf("%-58s valdrix %7.1f MB, %6d descriptors\n", quoi.c_str(), MemoireResidente(o.pid), Descripteurs(o.pid));
  std::fflush(stdout);
}

// A connection that got one answer and now waits, idle, for the server to end it.
struct Inactive {
  explicit Inactive(asio::any_io_executor ex) : flux(ex) {}
  beast::tcp_stream flux;
  // Set by AttendreFermeture, counted by Lot::Fermees.
  bool fermee = false;
};

// Refusee covers every failure after the connection was made: a failed write, a failed read, or a
// status other than 200. Injoignable means that no connection was made at all, which includes a
// local socket that could not be opened.
enum class Issue { Repondue, Refusee, Injoignable };

// One connection, one product answer (GET /), then kept open. A connection the server closes
// without a word is one it refused.
asio::awaitable<Issue> OuvrirInactive(std::shared_ptr<Inactive> c, int port) {
  // Connecter returns an error code, so a true value here is a failure.
  if (co_await Connecter(c->flux, port, "127.0.0.1")) co_return Issue::Injoignable;
  http::request<http::empty_body> requete{http::verb::get, "/", 11};
  requete.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  // Replaces the deadline set for connecting: the request and its answer share a fresh 30 seconds.
  c->flux.expires_after(DELAI_REPONSE);
  auto [ecE, nE] = co_await http::async_write(c->flux, requete, jeton);
  if (ecE) co_return Issue::Refusee;
  beast::flat_buffer tampon;
  http::response<http::string_body> reponse;
  auto [ecL, nL] = co_await http::async_read(c->flux, tampon, reponse, jeton);
  if (ecL) co_return Issue::Refusee;
  // Lifts the deadline of the exchange, since from here on the connection is meant to stay idle
  // for as long as the server lets it.
  c->flux.expires_never();
  co_return reponse.result() == http::status::ok ? Issue::Repondue : Issue::Refusee;
}

// Nothing more is asked on this connection, so the socket becoming readable is taken as the server
// closing it. The wait also ends when Lot::Fermer closes the socket on this side. The shared
// pointer held here keeps the object alive until then, even once the Lot has dropped it.
asio::awaitable<void> AttendreFermeture(std::shared_ptr<Inactive> c) {
  co_await c->flux.socket().async_wait(tcp::socket::wait_read, jeton);
  c->fermee = true;
}

struct Lot {
  // Holds each connection that got its answer, including those the server closed later: its size
  // counts answers, and Fermees tells how many have ended since.
  std::vector<std::shared_ptr<Inactive>> tenues;
  int refusees = 0;
  int injoignables = 0;

  int Fermees() const {
    int n = 0;
    for (const auto& c : tenues) n += c->fermee ? 1 : 0;
    return n;
  }
  // Closing a socket ends the wait in AttendreFermeture, which still owns its connection after the
  // clear. The two failure counts are left as they are.
  void Fermer() {
    for (auto& c : tenues) {
      error_code ignore;
      c->flux.socket().shutdown(tcp::socket::shutdown_both, ignore);
      c->flux.socket().close(ignore);
    }
    tenues.clear();
  }
};

// Adds to what the Lot already holds, so it can be called again to go further. The Lot must
// outlive the call, not the watchers: they own their connection and never touch the Lot.
asio::awaitable<void> OuvrirLot(Lot& lot, int n, int port) {
  auto ex = co_await asio::this_coro::executor;
  co_await EnParallele(n, EN_PARALLELE_CONNEXIONS, [&](int) -> asio::awaitable<void> {
    auto c = std::make_shared<Inactive>(ex);
    switch (co_await OuvrirInactive(c, port)) {
      case Issue::Repondue:
        lot.tenues.push_back(c);
        // Detached, so the worker goes on to its next connection while this one is watched.
        asio::co_spawn(ex, AttendreFermeture(c), asio::detached);
        break;
      case Issue::Refusee: ++lot.refusees; break;
      case Issue::Injoignable: ++lot.injoignables; break;
    }
  });
}

// The options are taken by value, so the coroutine keeps its own copy across suspensions. The
// result is 0 when the server is alive and answers at the end; a missed target shows in the result
// lines but does not change it.
asio::awaitable<int> Scenario(Options o) {
  auto ex = co_await asio::this_coro::executor;
  const double rssDepart = MemoireResidente(o.pid);
  Etape(o, "at start");

  // ---- kiosks and their push channels --------------------------------------------------------
  std::vector<int> ports;
  // Kiosks are asked one after the other, and each connection ends with its turn of the loop, so
  // none of them weighs on the later steps.
  for (int k = 0; k < o.bornes; ++k) {
    ConnexionHttp borne(ex, o.port, AdresseBorne(k));
    const json configuration = {{"type", 30000}, {"idSession", ""}};
    const auto r = co_await borne.Commande(CHEMIN_BORNE, configuration);
    // The defaults make an answer without these fields count as a failure.
    if (r && r->value("idErreur", -1) == 0 && r->value("portWebSocket", 0) > 0) {
      ports.push_back((*r)["portWebSocket"].get<int>());
    } else {
      std::printf("kiosk %s: no configuration: %s\n", AdresseBorne(k).c_str(), r ? r->dump().c_str() : "no answer");
    }
  }
  std::vector<std::shared_ptr<CanalPoussee>> canaux;
  int canauxRefuses = 0;
  // Without a port there is nothing to connect to, and the modulo below would divide by zero.
  if (!ports.empty()) {
    co_await EnParallele(o.canaux, EN_PARALLELE_CONNEXIONS, [&](int i) -> asio::awaitable<void> {
      auto canal = std::make_shared<CanalPoussee>(ex);
      // Deals the channels out in turn: with 10 ports, channels 0, 10 and 20 go to the first, so
      // 1,000 channels make 100 on each.
      if (co_await canal->Ouvrir(ports[static_cast<std::size_t>(i) % ports.size()])) {
        canaux.push_back(canal);
        asio::co_spawn(ex, CanalPoussee::Ecouter(canal), asio::detached);
      } else {
        ++canauxRefuses;
      }
    });
  }
  Etape(o, std::to_string(canaux.size()) + " push channels open on " + std::to_string(ports.size()) + " kiosks");
  const double rssCanaux = MemoireResidente(o.pid);

  // ---- web space log-ins -----------------------------------------------------------------------
  int connectes = 0;
  std::string exemple;
  {
    // A ConnexionHttp carries one request at a time, so each task has its own, found by its
    // number.
    std::vector<std::unique_ptr<ConnexionHttp>> navigateurs;
    for (int i = 0; i < EN_PARALLELE_COMMANDES; ++i) navigateurs.push_back(std::make_unique<ConnexionHttp>(ex, o.port));
    int prochain = 0;
    const json connexion = {{"type", 20001}, {"idSession", ""}, {"email", "lea.martin@example.org"}, {"code", "1234"}};
    co_await EnParallele(EN_PARALLELE_COMMANDES, EN_PARALLELE_COMMANDES, [&](int w) -> asio::awaitable<void> {
      // No suspension lies between this test and the increment, so the 16 tasks together send
      // exactly the number of log-ins asked for. Counting after the answer would let several tasks
      // pass the test for the same last place.
      while (prochain < o.sessions) {
        ++prochain;
        const auto r = co_await navigateurs[static_cast<std::size_t>(w)]->Commande(CHEMIN_WEB, connexion);
        if (r && r->value("idErreur", -1) == 0 && !r->value("idSession", std::string()).empty()) {
          ++connectes;
        } else if (exemple.empty()) {
          // Keeps the first failure alone, as a sample for the report.
          exemple = r ? r->dump() : std::string("no answer");
        }
      }
    });
    for (auto& n : navigateurs) n->Fermer();
  }
  if (!exemple.empty()) std::printf("a failed log-in: %s\n", exemple.substr(0, 300).c_str());
  co_await Pause(std::chrono::milliseconds(500));
  Etape(o, std::to_string(connectes) + " web sessions logged in");
  const double rssDeux = MemoireResidente(o.pid);
  // Counted before Couper is called, because cutting a channel from this side also ends its read
  // and sets ferme.
  int canauxFermes = 0;
  for (const auto& c : canaux) canauxFermes += c->ferme ? 1 : 0;

  // ---- idle keep-alive connections -------------------------------------------------------------
  Lot lot;
  co_await OuvrirLot(lot, o.inactives, o.port);
  Etape(o, std::to_string(lot.tenues.size()) + " idle connections held (" + std::to_string(lot.refusees) +
               " refused, " + std::to_string(lot.injoignables) + " not connected)");
  const double rssInactives = MemoireResidente(o.pid);
  // Saved now, because the search for the cap may add to the same Lot.
  const int inactivesRepondues = static_cast<int>(lot.tenues.size());
  const int fermeesPendantOuverture = lot.Fermees();

  // ---- past the cap ----------------------------------------------------------------------------
  // With every connection the server takes held, a hundred more must each be closed at once.
  // Without a refusal above, the cap lies further: open on until the server refuses.
  int plafond = -1;
  int auDela = 0;
  if (lot.refusees > 0) {
    plafond = inactivesRepondues;
  } else {
    const int limite = 18000;  // under this machine's descriptor limit, the server's and ours
    // Each pass either adds connections or raises one of the two failure counts, so the loop ends.
    // Starting from 10,000 held, 16 batches of 500 reach the limit. A connection that could not be
    // made also stops it, but leaves the cap unknown.
    while (static_cast<int>(lot.tenues.size()) < limite && lot.refusees == 0 && lot.injoignables == 0) {
      co_await OuvrirLot(lot, std::min(500, limite - static_cast<int>(lot.tenues.size())), o.port);
    }
    if (lot.refusees > 0) plafond = static_cast<int>(lot.tenues.size());
  }
  if (plafond > 0) {
    // A Lot of its own keeps these hundred apart from the connections that fill the server.
    Lot exces;
    co_await OuvrirLot(exces, 100, o.port);
    auDela = exces.refusees;
    std::printf("cap: %d connections answered, then %d of 100 more refused (%zu answered)\n", plafond, exces.refusees,
                exces.tenues.size());
    exces.Fermer();
  } else {
    std::printf("cap: none met below %zu connections\n", lot.tenues.size());
  }
  lot.Fermer();

  // The server counts a connection until it has seen it close: a new browser may wait a moment.
  bool reponduApres = false;
  // Up to 40 tries with 250 ms before each, so the server has at least 10 seconds to recover. Each
  // try makes a new connection, as the question is whether a newcomer is accepted.
  for (int essai = 0; essai < 40 && !reponduApres; ++essai) {
    co_await Pause(std::chrono::milliseconds(250));
    ConnexionHttp nouveau(ex, o.port);
    const auto r = co_await nouveau.Envoyer(http::verb::get, "/");
    reponduApres = r && r->result() == http::status::ok;
  }
  const bool vivant = Vivant(o.pid);
  Etape(o, std::string("all closed; a new request ") + (reponduApres ? "answered" : "NOT answered") +
               (vivant ? "" : ", SERVER GONE"));
  for (const auto& c : canaux) c->Couper();

  // The cost of one channel or session is the growth in MB times 1024, divided by their number: 20
  // MB more for 1,000 channels gives 20.5 KB each. With none open, 0 is printed instead of
  // dividing by zero.
  std::printf("\nvaldrix resident memory: %.1f MB at start, %.1f MB with %zu push channels, %.1f MB with %d web "
              "sessions too (%.1f KB per channel, %.1f KB per session), %.1f MB with %d idle connections\n",
              rssDepart, rssCanaux, canaux.size(), rssDeux, connectes,
              canaux.empty() ? 0.0 : (rssCanaux - rssDepart) * 1024 / static_cast<double>(canaux.size()),
              connectes == 0 ? 0.0 : (rssDeux - rssCanaux) * 1024 / connectes, rssInactives, inactivesRepondues);
  std::printf("push channels refused %d, ended by the server before the end %d; idle connections closed by the "
              "server while the others were being opened %d\n\n",
              canauxRefuses, canauxFermes, fermeesPendantOuverture);

  Resultat(std::to_string(o.canaux) + " push channels + " + std::to_string(o.sessions) + " web sessions, valdrix RSS",
           rssDeux, "-", "MB", "ours<=150");
  // Channels that opened but had ended by the count above are taken off: 1,000 opened and 3 ended
  // gives 997.
  Resultat("push channels open (of " + std::to_string(o.canaux) + ")", static_cast<double>(canaux.size()) - canauxFermes,
           "-", "count", "ours>=" + std::to_string(o.canaux));
  Resultat("web log-ins answered (of " + std::to_string(o.sessions) + ")", connectes, "-", "count",
           "ours>=" + std::to_string(o.sessions));
  Resultat("idle keep-alive connections answered (of " + std::to_string(o.inactives) + ")", inactivesRepondues, "-",
           "count", "ours>=" + std::to_string(o.inactives));
  Resultat("idle keep-alive connections held, valdrix RSS", rssInactives, "-", "MB", "-");
  if (plafond > 0) {
    Resultat("connections past the cap of " + std::to_string(plafond) + " refused (of 100)", auDela, "-", "count",
             "ours>=100");
  }
  Resultat("answers after the cap, server alive", reponduApres && vivant ? 1 : 0, "-", "count", "ours>=1");
  co_return (vivant && reponduApres) ? 0 : 1;
}

// Accepts whole numbers from 0 to 1,000,000 and ends the program with code 2 on anything else.
// "12x" is rejected because the conversion stops before the end of the text; a number too large
// for a long comes back as an extreme value and fails the range test.
int Entier(const char* texte) {
  char* fin = nullptr;
  const long v = std::strtol(texte, &fin, 10);
  if (*texte == '\0' || *fin != '\0' || v < 0 || v > 1000000) {
    std::cerr << "many_clients: not a count: " << texte << "\n";
    std::exit(2);
  }
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: many_clients PORT PID [--bornes N] [--canaux N] [--sessions N] [--inactives N]\n";
    return 2;
  }
  Options o;
  o.port = Entier(argv[1]);
  o.pid = Entier(argv[2]);
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string nom = argv[i];
    const int v = Entier(argv[i + 1]);
    if (nom == "--bornes") o.bornes = std::max(1, std::min(v, 250));
    else if (nom == "--canaux") o.canaux = v;
    else if (nom == "--sessions") o.sessions = v;
    else if (nom == "--inactives") o.inactives = v;
    else {
      std::cerr << "many_clients: unknown option " << nom << "\n";
      return 2;
    }
  }
  asio::io_context ioc(1);
  // Remains a failure unless Scenario delivers its own result.
  int code = 1;
  asio::co_spawn(ioc, Scenario(o), [&](std::exception_ptr e, int c) {
    if (e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        std::cerr << "many_clients: " << x.what() << "\n";
      }
    }
    code = e ? 1 : c;
    // Watchers and channel readers may still be pending, and run would wait for them; stopping the
    // context lets main return.
    ioc.stop();
  });
  ioc.run();
  return code;
}
