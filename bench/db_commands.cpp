// Database-backed commands through HTTP against the same statements run straight on the
// database, in one run: the kiosk's configuration (30000) and a member's record (20016).
//
//   bench/db_commands [SECONDS] [BUILD_DIR]
//
// The script makes a fresh demo database on the local Firebird server, starts the real
// `valdrix` on it and runs this program: db_commands PORT HOST:/path/file.fdb [SECONDS], with
// the database's password in ISC_PASSWORD.
//
// The limit: 64 threads run the very statements of each command (the data functions the
// server calls, prepared once per pooled connection) on that database. Ours: `valdrix` loaded
// by 64 keep-alive clients spread over 1 and then 16 sessions (kiosks by their address, web
// members by the session their log-in opened). Each run lasts SECONDS (default 10).
//
// Prints requests per second, median and 99th percentile of each, the ratios, and RESULTAT
// lines for bench/run.

#include "base/system.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "db/transaction.hpp"
#include "kiosk/kiosk_data.hpp"
#include "support/http_test_client.hpp"
#include "webspace/web_account_data.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

using namespace valdrix;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

namespace {

// The statement loop and the HTTP runs share this figure, so their ratios compare equal
// concurrency. It is a multiple of 16, which gives each of 16 sessions exactly four clients.
constexpr int CLIENTS = 64;
constexpr const char* CHEMIN_BORNE = "/json";
constexpr const char* CHEMIN_WEB = "/APPLICATION/SERVEURWEB/json";
// The loop reads the record by this id, while the HTTP runs reach it through a log-in with the
// email and code below. All three must designate the same member, or the ratio compares different
// records.
constexpr long long CLIENT_FICHE = 1000;  // Léa MARTIN of the demo
constexpr const char* EMAIL_FICHE = "lea.martin@example.org";
constexpr const char* CODE_FICHE = "1234";

// Failed calls count in the rate and the percentiles as well as in `erreurs`. Everything stays
// zero when no call was timed.
struct Mesure {
  double parSeconde = 0;
  double medianeMs = 0;
  double p99Ms = 0;
  long long erreurs = 0;
};

// `travail` run by `fils` threads for `duree`; each run's time kept.
Mesure Charger(int fils, std::chrono::seconds duree, const std::function<std::function<bool()>(int)>& fabrique) {
  // One vector per thread, all created before the threads start: each thread appends to its own
  // without a lock, and the outer vector never grows under their references.
  std::vector<std::vector<double>> durees(static_cast<std::size_t>(fils));
  std::atomic<long long> erreurs{0};
  std::atomic<bool> depart{false};
  // The start lies 200 ms ahead so that thread creation and the factories' work stay outside the
  // measured time.
  const auto debut = Horloge::now() + 200ms;
  const auto fin = debut + duree;
  {
    // The jthreads join when this block closes. The merge below depends on that, as do the
    // callers' lambdas, which capture locals by reference.
    std::vector<std::jthread> threads;
    for (int i = 0; i < fils; ++i) {
      threads.emplace_back([&, i] {
        // The factory runs inside the new thread, at the same time as in the others, so it must
        // bear concurrent calls and must not throw. The task it returns belongs to this thread
        // alone.
        auto travail = fabrique(i);
        auto& mesures = durees[static_cast<std::size_t>(i)];
        std::this_thread::sleep_until(debut);
        // The clock is read only between calls: one begun just before `fin` runs to its end and is
        // counted.
        while (Horloge::now() < fin) {
          const auto t0 = Horloge::now();
          bool ok = false;
          try {
            ok = travail();
          } catch (const std::exception&) {
            // A throwing call becomes a counted failure; an exception leaving the thread would
            // terminate the program.
            ok = false;
          }
          if (!ok) ++erreurs;
          mesures.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - t0).count());
        }
      });
    }
  }
  std::vector<double> toutes;
  for (auto& d : durees) toutes.insert(toutes.end(), d.begin(), d.end());
  std::sort(toutes.begin(), toutes.end());
  Mesure m;
  m.erreurs = erreurs;
  if (toutes.empty()) return m;
  m.parSeconde = static_cast<double>(toutes.size()) / std::chrono::duration<double>(duree).count();
  m.medianeMs = toutes[toutes.size() / 2];
  // Integer arithmetic picks the rank: 200 timings give index 198, the second slowest, and a
  // single timing gives index 0.
  m.p99Ms = toutes[std::min(toutes.size() - 1, toutes.size() * 99 / 100)];
  return m;
}

// One keep-alive connection from `source` posting `corps` to `chemin` again and again.
class ClientHttp {
 public:
  // Builds the request once for reuse by every call. No connection is opened here, so the first
  // call's time includes connecting.
  ClientHttp(std::uint16_t port, std::string source, std::string chemin, std::string corps)
      : port_(port), source_(std::move(source)), socket_(ioc_) {
    requete_ = {boost::beast::http::verb::post, chemin, 11};
    requete_.set(boost::beast::http::field::host, "127.0.0.1:" + std::to_string(port));
    requete_.set(boost::beast::http::field::content_type, "application/json");
    requete_.keep_alive(true);
    requete_.body() = std::move(corps);
    // Sets Content-Length from the body, so it has to follow the body's assignment.
    requete_.prepare_payload();
  }

  // The answer's body; an empty one for a failed exchange (the connection is then made again).
  std::string Envoyer() {
    try {
      // True on the first call and after either close below; otherwise the connection is reused.
      if (!socket_.is_open()) test::ConnecterDepuis(socket_, port_, source_);
      boost::beast::http::write(socket_, requete_);
      boost::beast::http::response<boost::beast::http::string_body> reponse;
      boost::beast::http::read(socket_, tampon_, reponse);
      if (!reponse.keep_alive()) socket_.close();
      return std::move(reponse.body());
    } catch (const std::exception&) {
      boost::system::error_code ec;
      socket_.close(ec);
      // Bytes left from the broken exchange would otherwise be read as the start of the next
      // connection's answer.
      tampon_.clear();
      return {};
    }
  }

 private:
  std::uint16_t port_;
  std::string source_;
  // Declared before the socket, which is built on it and must be destroyed first.
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer tampon_;
  boost::beast::http::request<boost::beast::http::string_body> requete_;
};

// A plain text search keeps the client's own cost low compared with parsing. It needs the compact
// form, with no space after the colon, and an empty body from a failed exchange counts as a
// failure.
bool Reussie(const std::string& corps) { return corps.find("\"idErreur\":0") != std::string::npos; }

// The kiosk address of session `i` of `sessions`.
std::string AdresseBorne(int i, int sessions) { return "127.0.1." + std::to_string(10 + i % sessions); }

void Ligne(const std::string& scenario, const Mesure& m) {
  std::printf("%-52s %10.1f %9.2f %9.2f %8lld\n", scenario.c_str(), m.parSeconde, m.medianeMs, m.p99Ms, m.erreurs);
}

void Resultat(const std::string& scenario, double ours, double reference, const char* unite, const char* objectif) {
  std::printf("RESULTAT\t%s\t%.2f\t%.2f\t%s\t%s\n", scenario.c_str(), ours, reference, unite, objectif);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: db_commands PORT HOST:/path/file.fdb [SECONDS] (bench/db_commands runs it)\n";
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const std::string base = argv[2];
  // At least one second: text that is not a number reads as 0 and becomes 1, so the rate is never
  // divided by zero.
  const std::chrono::seconds duree{argc > 3 ? std::max(1, std::atoi(argv[3])) : 10};
  try {
    DefinitionConnexion definition;
    const auto deuxPoints = base.find(':');
    definition.sServeur = base.substr(0, deuxPoints);
    definition.sBase = base.substr(deuxPoints + 1);
    if (const char* mdp = std::getenv("ISC_PASSWORD")) definition.sMotDePasse = mdp;

    // --- the limit: the commands' statements on the database, 64 threads ---------------------
    auto pool = TPoolConnexions::Creer(definition);
    DefinirDefinitionBrenk(pool);
    {
      // The centre list is filled here, before any load thread exists, because the configuration
      // task reads its first entry from 64 threads.
      TOperation op(*pool, ModeTransaction::Lecture);
      int code = 0;
      op.sql() << "SELECT FIRST 1 CTR_ID FROM CENTRE ORDER BY CTR_ID", soci::into(code);
      TEnr_Centre centre;
      centre.CodeCentre = code;
      ListeCentre().push_back(centre);
    }
    const std::string machine = NomOrdinateur();
    const auto configuration = [&](int) {
      return std::function<bool()>([&] {
        {
          // The inner block ends this operation before ContexteActivation is called.
          TOperation op(*pool, ModeTransaction::Lecture);
          const auto c = LireConfigurationBorne(op.sql(), "127.0.0.1", machine, "127.0.0.1");
          LireConfirmationsPlanning(op.sql(), ListeCentre().front().CodeCentre);
          op.Valider();
          if (!c) return false;
        }
        ContexteActivation(0, "BORNE");
        return true;
      });
    };
    const auto fiche = [&](int) {
      return std::function<bool()>([&] {
        TOperation op(*pool, ModeTransaction::Lecture);
        if (!PersonneExiste(op.sql(), CLIENT_FICHE, false)) return false;
        return LireFicheClient(op.sql(), CLIENT_FICHE, false).has_value();
      });
    };
    std::printf("\nDatabase-backed commands, %lld s per run, %u cores\n\n", static_cast<long long>(duree.count()),
                std::thread::hardware_concurrency());
    std::printf("%-52s %10s %9s %9s %8s\n", "scenario", "req/s", "p50 ms", "p99 ms", "errors");
    // The runs follow one another, since Charger returns only once its threads are done, so they
    // never compete for the machine.
    const Mesure boucleConfiguration = Charger(CLIENTS, duree, configuration);
    Ligne("30000 statements, prepared loop (64 threads)", boucleConfiguration);
    const Mesure boucleFiche = Charger(CLIENTS, duree, fiche);
    Ligne("20016 statements, prepared loop (64 threads)", boucleFiche);
    // The pool is withdrawn, then closed, before the server is measured, so the loop's connections
    // do not weigh on the database during the HTTP runs.
    DefinirDefinitionBrenk(nullptr);
    pool->Fermer();

    // --- ours: the real server ---------------------------------------------------------------
    std::vector<std::string> jetons;
    // Sixteen log-ins of the same member give sixteen session tokens, obtained before any timing.
    for (int i = 0; i < 16; ++i) {
      const auto r = test::Json(test::PostJSON(port, CHEMIN_WEB,
                                               nlohmann::ordered_json{{"type", 20001}, {"email", EMAIL_FICHE}, {"code", CODE_FICHE}}.dump()));
      // The default of -1 makes an answer without `idErreur` count as a refusal.
      if (r.value("idErreur", -1) != 0) throw std::runtime_error("web log-in refused: " + r.dump());
      jetons.push_back(r["idSession"].get<std::string>());
    }
    Mesure http[2][2];  // [command][1 session, 16 sessions]
    const int sessions[2] = {1, 16};
    for (int s = 0; s < 2; ++s) {
      const int n = sessions[s];
      http[0][s] = Charger(CLIENTS, duree, [&](int i) {
        auto client = std::make_shared<ClientHttp>(port, AdresseBorne(i, n), CHEMIN_BORNE, R"({"type":30000})");
        return std::function<bool()>([client] { return Reussie(client->Envoyer()); });
      });
      Ligne("30000 through HTTP, " + std::to_string(n) + " kiosk session(s)", http[0][s]);
    }
    for (int s = 0; s < 2; ++s) {
      const int n = sessions[s];
      http[1][s] = Charger(CLIENTS, duree, [&](int i) {
        // Here the token selects the session, not the address: client 17 takes token 1 of 16, or
        // token 0 when there is a single session.
        const std::string corps =
            nlohmann::ordered_json{{"type", 20016}, {"idSession", jetons[static_cast<std::size_t>(i % n)]}}.dump();
        auto client = std::make_shared<ClientHttp>(port, "127.0.0.1", CHEMIN_WEB, corps);
        return std::function<bool()>([client] { return Reussie(client->Envoyer()); });
      });
      Ligne("20016 through HTTP, " + std::to_string(n) + " web session(s)", http[1][s]);
    }

    // The goals are only printed: 800 requests/s against a loop of 1000 shows 0.80, and missing a
    // goal does not change the exit code.
    std::printf("\nHTTP / prepared loop, 16 sessions: 30000 %.2f, 20016 %.2f (goal >= 0.8)\n",
                http[0][1].parSeconde / boucleConfiguration.parSeconde, http[1][1].parSeconde / boucleFiche.parSeconde);
    std::printf("p99 HTTP / loop, 16 sessions: 30000 %.2f, 20016 %.2f (goal <= 2)\n",
                http[0][1].p99Ms / boucleConfiguration.p99Ms, http[1][1].p99Ms / boucleFiche.p99Ms);
    Resultat("30000 kiosk configuration, 16 sessions, vs prepared loop", http[0][1].parSeconde,
             boucleConfiguration.parSeconde, "req/s", "ratio>=0.8");
    Resultat("30000 p99, 16 sessions, vs prepared loop", http[0][1].p99Ms, boucleConfiguration.p99Ms, "ms", "ratio<=2");
    Resultat("30000 kiosk configuration, 1 session", http[0][0].parSeconde, boucleConfiguration.parSeconde, "req/s", "-");
    Resultat("20016 member record, 16 sessions, vs prepared loop", http[1][1].parSeconde, boucleFiche.parSeconde,
             "req/s", "ratio>=0.8");
    Resultat("20016 p99, 16 sessions, vs prepared loop", http[1][1].p99Ms, boucleFiche.p99Ms, "ms", "ratio<=2");
    Resultat("20016 member record, 1 session", http[1][0].parSeconde, boucleFiche.parSeconde, "req/s", "-");
    const long long erreurs = http[0][0].erreurs + http[0][1].erreurs + http[1][0].erreurs + http[1][1].erreurs +
                              boucleConfiguration.erreurs + boucleFiche.erreurs;
    // Checked after the result lines are printed, so the figures remain visible, but one failed
    // call in any of the six runs makes the exit code 1.
    if (erreurs != 0) {
      std::cerr << "db_commands: " << erreurs << " requests failed\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "db_commands: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
