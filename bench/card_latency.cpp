// How long a presented card takes to reach the kiosk browser: from the commit of the card row
// that the back office writes in T_CONTROLE_ACCES to the message arriving on a websocket client
// of the kiosk. The whole path is the program's: the Firebird event, the data module's card
// read, the event hub, the kiosk's member lookup and picture export, the push channel.
//
//   card_latency [count] [--tourniquet libre|occupe | --charge]
//                             (default 100 cards; needs the local Firebird server)
//
// With --tourniquet, a turnstile screen of the same server receives every card too (the cards
// are then flagged for the kiosks and the instant planning, as `present-card --planning` does);
// "occupe" keeps that screen busy for the whole run with one slow request after another: a
// cancellation that waits one second on a reservation row another connection holds locked, as
// a request stuck in the database would. The kiosk's latency should not care.
//
// With --charge, the cards arrive while the front is loaded: wrk (-t2 -c64) alternates one of
// the kiosk's bundle files and a kiosk command of the same server, and a second kiosk, with a
// member logged in, is kept busy by the same kind of slow request (its own cancellation). The
// cards are then all that member's, so that the busy kiosk's member stays the one its
// cancellations need.
//
// Prints every latency in milliseconds on one line, then the median, the 90th percentile and
// the worst, and the result lines that bench/run gathers.

#include "db/centres.hpp"
#include "base/config.hpp"
#include "base/log.hpp"
#include "db/data_module.hpp"
#include "db/pool.hpp"
#include "http/http_server.hpp"
#include "kiosk/kiosk_session.hpp"
#include "kiosk_fixture.hpp"
#include "planning/access_session.hpp"
#include "push/event_hub.hpp"
#include "support/database_fixture.hpp"
#include "support/websocket_client.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <soci/soci.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace valdrix;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

namespace {

double Millisecondes(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

enum class Tourniquet { Aucun, Libre, Occupe };

constexpr const char* ADRESSE_TOURNIQUET = "127.0.0.2";
// The second kiosk of --charge, the one kept busy.
constexpr const char* ADRESSE_BORNE_OCCUPEE = "127.0.0.3";
constexpr int CONNEXIONS_CHARGE = 64;
// How long each slow request of the busy turnstile waits in the database.
constexpr auto DUREE_REQUETE_LENTE = 1s;

// A reservation of the member of card 100001 (client 1000) on a class he has not booked: what
// the busy turnstile's slow requests cancel.
long long ReservationDuMembre(soci::session& sql) {
  long long idPlan = 0;
  sql << "SELECT FIRST 1 PLAN_ID FROM PLANNING WHERE PLAN_SUPPRIME = 0 AND NOT EXISTS (SELECT 1 FROM "
         "PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = PLAN_ID AND PDEC_IDCLI = 1000) ORDER BY PLAN_ID",
      soci::into(idPlan);
  if (!sql.got_data()) throw std::runtime_error("no class to book for the busy turnstile");
  sql.begin();
  sql << "INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE) "
         "VALUES (:plan, 1000, 'MARTIN Léa', 1)",
      soci::use(idPlan, "plan");
  sql.commit();
  long long idReservation = 0;
  sql << "SELECT PDEC_ID FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = :plan AND PDEC_IDCLI = 1000",
      soci::use(idPlan, "plan"), soci::into(idReservation);
  return idReservation;
}

// Keeps one session busy until `arret`: each round locks the reservation from another
// connection, sends the session (the screen or kiosk at `adresse`) the cancellation `type`
// (which waits on the lock inside the session, its database work and its request included),
// and lets it go after DUREE_REQUETE_LENTE.
void OccuperSession(std::stop_token arret, const test::BaseTest& base, std::uint16_t portHttp,
                    std::string adresse, int type, long long idReservation, std::atomic<int>& requetes) {
  auto verrou = base.Ouvrir();
  while (!arret.stop_requested()) {
    verrou->begin();
    *verrou << "UPDATE PLANNING_DETAIL_CLIENT SET PDEC_NOMBRE = PDEC_NOMBRE WHERE PDEC_ID = :id",
        soci::use(idReservation, "id");
    std::jthread requete([&] {
      test::Poster(portHttp, nlohmann::ordered_json{{"type", type}, {"id", idReservation}}, adresse);
    });
    std::this_thread::sleep_for(DUREE_REQUETE_LENTE);
    // Rolled back, the lock goes without a conflict: the waiting cancellation then runs.
    verrou->rollback();
    requete.join();
    ++requetes;
  }
  FermerSession(std::move(verrou));
}

// wrk loading the front for as long as it lives: half its requests one of the kiosk's bundle
// files, half a kiosk command that needs no database. Its report goes to `rapport`.
class ChargeWrk {
 public:
  ChargeWrk(std::uint16_t portHttp, const std::filesystem::path& dossier) : rapport_(dossier / "wrk.txt") {
    const auto script = dossier / "charge.lua";
    std::ofstream(script) << R"(local n = 0
request = function()
  n = n + 1
  if n % 2 == 0 then
    return wrk.format("GET", "/APPLICATION/BORNE/common/styles.css")
  end
  return wrk.format("POST", "/json", {["Content-Type"] = "application/json"}, '{"type":30026}')
end
)";
    const std::string connexions = "-c" + std::to_string(CONNEXIONS_CHARGE);
    const std::string url = "http://127.0.0.1:" + std::to_string(portHttp) + "/";
    std::vector<std::string> arguments{"wrk", "-t2", connexions, "-d1h", "-s", script.string(), url};
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, rapport_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int erreur = posix_spawnp(&pid_, "wrk", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0) throw std::runtime_error("wrk could not be started (scripts/deps installs it)");
  }
  ChargeWrk(const ChargeWrk&) = delete;
  ChargeWrk& operator=(const ChargeWrk&) = delete;
  ~ChargeWrk() { Arreter(); }

  // Stops wrk (SIGINT makes it print its report) and returns that report.
  std::string Arreter() {
    if (pid_ <= 0) return {};
    ::kill(pid_, SIGINT);
    int etat = 0;
    ::waitpid(pid_, &etat, 0);
    pid_ = 0;
    std::ifstream f(rapport_);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path rapport_;
  pid_t pid_ = 0;
};

// The number that follows `etiquette` in wrk's report; -1 when absent.
double ValeurWrk(const std::string& rapport, std::string_view etiquette) {
  const auto position = rapport.find(etiquette);
  if (position == std::string::npos) return -1;
  return std::atof(rapport.c_str() + position + etiquette.size());
}

// Stamps where each card is along its path: when the data module publishes it (its event
// received and its row read), and when the hub's workers deliver it to a subscriber of the
// bench's own, beside the kiosks. What remains to the browser is the kiosk's member lookup,
// picture and push.
class Jalons final : public IPublicationEvenements, public IAbonneEvenements {
 public:
  explicit Jalons(std::shared_ptr<THubEvenements> hub) : hub_(std::move(hub)) {}
  void CartePresentee(const TEnr_CommandeCarte& commande) override {
    publiee_ = Horloge::now().time_since_epoch().count();
    hub_->CartePresentee(commande);
  }
  void PlanningModifie() override { hub_->PlanningModifie(); }
  void InsertionCarte(const std::string&) override { livree_ = Horloge::now().time_since_epoch().count(); }
  Horloge::time_point Publiee() const { return Horloge::time_point(Horloge::duration(publiee_.load())); }
  Horloge::time_point Livree() const { return Horloge::time_point(Horloge::duration(livree_.load())); }

 private:
  std::shared_ptr<THubEvenements> hub_;
  std::atomic<Horloge::rep> publiee_{0};
  std::atomic<Horloge::rep> livree_{0};
};

double Mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

void LigneResultat(const std::string& scenario, double valeur, const char* unite, const char* objectif) {
  std::printf("RESULTAT\t%s\t%.2f\t-\t%s\t%s\n", scenario.c_str(), valeur, unite, objectif);
}

}  // namespace

int main(int argc, char** argv) {
  int nombre = 100;
  Tourniquet tourniquet = Tourniquet::Aucun;
  bool charge = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--charge") {
      charge = true;
    } else if (argument == "--tourniquet" && i + 1 < argc) {
      const std::string_view mode = argv[++i];
      if (mode != "libre" && mode != "occupe") {
        std::cerr << "card_latency: --tourniquet libre|occupe\n";
        return 2;
      }
      tourniquet = mode == "libre" ? Tourniquet::Libre : Tourniquet::Occupe;
    } else {
      nombre = std::max(1, std::atoi(argv[i]));
    }
  }
  if (charge && tourniquet != Tourniquet::Aucun) {
    // Both would lock the same reservation.
    std::cerr << "card_latency: --charge and --tourniquet go one at a time\n";
    return 2;
  }

  std::string modele = (std::filesystem::temp_directory_path() / "valdrix-bench-XXXXXX").string();
  if (!::mkdtemp(modele.data())) return 1;
  const std::filesystem::path temp = modele;
  ::setenv("TEMP", temp.c_str(), 1);

  try {
    // The report only: the console log of every card would bury it.
    InstallerSortieConsole([](const std::string&) {});
    test::DemarrerServeurFirebird();
    test::BaseTest base("latence");
    TEnr_Interface& c = ConfigInterface();
    c = TEnr_Interface{};
    c.MDP_Q57 = MDP_Q57_PAR_DEFAUT;
    c.sIP_Interne = "127.0.0.1";
    c.sCheminTemporaire = temp.string() + "/";
    c.iCodeCentre = 1001;
    base.Configurer(c);
    TEnr_Centre centre;
    centre.CodeCentre = 1001;
    ListeCentre().push_back(centre);

    boost::asio::io_context reseau;
    auto gardeReseau = boost::asio::make_work_guard(reseau);
    std::vector<std::thread> threadsReseau;
    for (int i = 0; i < 2; ++i) threadsReseau.emplace_back([&] { reseau.run(); });
    boost::asio::io_context coeur;
    auto gardeCoeur = boost::asio::make_work_guard(coeur);

    {
      PoolTravail travailHub(4);
      auto hub = std::make_shared<THubEvenements>(travailHub);
      auto dm = std::make_shared<TdmInterface>(coeur, TdmInterface::Options{0ms, nullptr});
      const auto jalons = std::make_shared<Jalons>(hub);
      dm->DefinirPublication(jalons);
      const TAbonnement abonnementJalons = hub->Abonner(GenreEvenement::CarteBorne, "jalons", jalons);
      TServeurHttp http(reseau);
      http.Sessions().DefinirFabrique(Application::Borne, FabriqueBorne(reseau, hub));
      if (tourniquet != Tourniquet::Aucun) {
        http.Sessions().DefinirFabrique(Application::Acces, FabriqueAcces(reseau, hub));
      }
      http.Activer(0);
      if (!dm->ActiverEvent()) throw std::runtime_error("the card events could not be registered");
      std::jthread threadCoeur([&](std::stop_token arret) {
        while (!arret.stop_requested()) coeur.run_for(20ms);
      });

      const auto configuration = test::Poster(http.Port(), nlohmann::ordered_json{{"type", 30000}});
      const int port = configuration.at("portWebSocket").get<int>();
      if (port == 0) throw std::runtime_error("the kiosk has no push channel");
      test::ClientWS navigateur(port);

      auto sql = base.Ouvrir();
      const std::string source = "127.0.0.1";
      // With a turnstile screen or a busy kiosk, every card is the same member's (made unique
      // for the repeat rule), so that the screen's or kiosk's current member stays the one its
      // slow requests need.
      const bool memeMembre = tourniquet != Tourniquet::Aucun || charge;
      const int application = tourniquet == Tourniquet::Aucun ? 2 : 6;
      int lecture = 0;
      auto presenter = [&](long long carte) {
        const std::string commande =
            !memeMembre
                ? "{\"idCarte\":" + std::to_string(carte) + "}"
                : "{\"idCarte\":100001,\"lecture\":" + std::to_string(++lecture) + "}";
        sql->begin();
        *sql << "INSERT INTO T_CONTROLE_ACCES (TCAC_TYPE_COMMANDE, TCAC_COMMANDE, TCAC_APPLICATION, "
                "TCAC_SOURCE, TCAC_DESTINATION) VALUES (3, :commande, :application, :source, '')",
            soci::use(commande, "commande"), soci::use(application, "application"), soci::use(source, "source");
        sql->commit();
        return Horloge::now();
      };
      long long idReservation = 0;
      if (tourniquet != Tourniquet::Aucun) {
        if (test::Poster(http.Port(), nlohmann::ordered_json{{"type", 50000}}, ADRESSE_TOURNIQUET)
                .value("idErreur", -1) != 0) {
          throw std::runtime_error("the turnstile screen did not answer its configuration");
        }
        idReservation = ReservationDuMembre(*sql);
      }
      if (charge) {
        if (test::Poster(http.Port(), nlohmann::ordered_json{{"type", 30000}}, ADRESSE_BORNE_OCCUPEE)
                .value("idErreur", -1) != 0 ||
            test::Poster(http.Port(), nlohmann::ordered_json{{"type", 30001}, {"email", "1000"}, {"code", "1234"}},
                         ADRESSE_BORNE_OCCUPEE)
                    .value("idErreur", -1) != 0) {
          throw std::runtime_error("the busy kiosk could not log its member in");
        }
        idReservation = ReservationDuMembre(*sql);
      }

      // Two cards first: the listener's first delivery and the first exports are not the
      // steady state. Under load, two more once it runs: the busy kiosk keeps a connection, so
      // the pool grows, and a new connection opens and prepares its statements once.
      const int premiere = charge ? -4 : -2;
      std::vector<double> latences;
      std::array<std::vector<double>, 3> etapes;  // to the publication, to the delivery, to the browser
      std::atomic<int> requetesLentes{0};
      std::jthread occupant;
      std::unique_ptr<ChargeWrk> wrk;
      for (int i = premiere; i < nombre; ++i) {
        // The four demo cards in turn: a card presented twice within 2 s is not delivered again.
        const long long carte = 100001 + ((i + 4) % 4);
        const auto debut = presenter(carte);
        const auto message = navigateur.Message(10s);
        const auto fin = Horloge::now();
        if (!message) throw std::runtime_error("card " + std::to_string(carte) + " never arrived");
        if (i >= 0) {
          latences.push_back(Millisecondes(fin - debut));
          etapes[0].push_back(Millisecondes(jalons->Publiee() - debut));
          etapes[1].push_back(Millisecondes(jalons->Livree() - jalons->Publiee()));
          etapes[2].push_back(Millisecondes(fin - jalons->Livree()));
        }
        if (i == -1 && tourniquet == Tourniquet::Occupe) {
          // The screen shows the member before its slow requests begin (they need him).
          const auto limite = Horloge::now() + 10s;
          while (test::Poster(http.Port(), nlohmann::ordered_json{{"type", 50001}}, ADRESSE_TOURNIQUET)
                     .value("idErreur", -1) != 0) {
            if (Horloge::now() > limite) throw std::runtime_error("the turnstile screen never showed the member");
            std::this_thread::sleep_for(10ms);
          }
          occupant = std::jthread(OccuperSession, std::cref(base), http.Port(), std::string(ADRESSE_TOURNIQUET),
                                  50003, idReservation, std::ref(requetesLentes));
          std::this_thread::sleep_for(50ms);
        }
        if (i == premiere && charge) {
          occupant = std::jthread(OccuperSession, std::cref(base), http.Port(), std::string(ADRESSE_BORNE_OCCUPEE),
                                  30044, idReservation, std::ref(requetesLentes));
          wrk = std::make_unique<ChargeWrk>(http.Port(), temp);
          // wrk's connections are open and busy before the first measured card.
          std::this_thread::sleep_for(500ms);
        }
      }
      const std::string rapportWrk = wrk ? wrk->Arreter() : std::string();
      occupant = std::jthread();
      // The turnstile's queue catches up before the sessions go.
      travailHub.Arreter();
      FermerSession(std::move(sql));

      std::cout << "latencies (ms):";
      for (const double l : latences) std::printf(" %.1f", l);
      std::cout << "\n";
      std::vector<double> triees = latences;
      std::sort(triees.begin(), triees.end());
      const auto rang = [&](double q) {
        return triees[std::min(triees.size() - 1, static_cast<std::size_t>(q * static_cast<double>(triees.size())))];
      };
      const double median = Mediane(latences);
      if (tourniquet == Tourniquet::Occupe) std::printf("slow turnstile requests: %d\n", requetesLentes.load());
      if (charge) {
        std::printf("slow kiosk requests: %d\n", requetesLentes.load());
        std::printf("front load meanwhile: wrk -t2 -c%d, %.0f requests/s", CONNEXIONS_CHARGE,
                    ValeurWrk(rapportWrk, "Requests/sec:"));
        const double autres = ValeurWrk(rapportWrk, "Non-2xx or 3xx responses:");
        std::printf(", %.0f not 2xx/3xx\n", std::max(0.0, autres));
      }
      std::printf("cards: %zu  median: %.1f ms  p90: %.1f ms  worst: %.1f ms  mean: %.1f ms\n", triees.size(),
                  median, rang(0.9), triees.back(),
                  std::accumulate(triees.begin(), triees.end(), 0.0) / static_cast<double>(triees.size()));
      std::printf("stages, median / worst (ms): commit to event read %.1f / %.1f, hub to a worker %.1f / %.1f, "
                  "kiosk lookup and push to the browser %.1f / %.1f\n",
                  Mediane(etapes[0]), *std::max_element(etapes[0].begin(), etapes[0].end()), Mediane(etapes[1]),
                  *std::max_element(etapes[1].begin(), etapes[1].end()), Mediane(etapes[2]),
                  *std::max_element(etapes[2].begin(), etapes[2].end()));
      const std::string cas = charge                             ? "card to kiosk, front loaded + busy kiosk"
                              : tourniquet == Tourniquet::Occupe ? "card to kiosk, busy turnstile"
                              : tourniquet == Tourniquet::Libre  ? "card to kiosk, idle turnstile"
                                                                 : "card to kiosk, idle";
      LigneResultat(cas + ": median", median, "ms", charge ? "ours<=5" : "-");
      LigneResultat(cas + ": worst of " + std::to_string(triees.size()), triees.back(), "ms",
                    charge ? "ours<=20" : "-");
      if (charge) LigneResultat("front load during the cards (wrk)", ValeurWrk(rapportWrk, "Requests/sec:"), "req/s", "-");
      threadCoeur = std::jthread();
    }
    gardeReseau.reset();
    reseau.stop();
    for (auto& t : threadsReseau) t.join();
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
  } catch (const std::exception& e) {
    std::cerr << "card_latency: " << e.what() << "\n";
    std::filesystem::remove_all(temp);
    return 1;
  }
  std::filesystem::remove_all(temp);
  return 0;
}
