// How long a presented card takes to reach the kiosk browser: from the commit of the card row
// that the back office writes in T_CONTROLE_ACCES to the message arriving on a websocket client
// of the kiosk. The whole path is the program's: the Firebird event, the data module's card
// read, the event hub, the kiosk's member lookup and picture export, the push channel.
//
//   card_latency [count] [--tourniquet libre|occupe]
//                             (default 100 cards; needs the local Firebird server)
//
// With --tourniquet, a turnstile screen of the same server receives every card too (the cards
// are then flagged for the kiosks and the instant planning, as `present-card --planning` does);
// "occupe" keeps that screen busy for the whole run with one slow request after another: a
// cancellation that waits one second on a reservation row another connection holds locked, as
// a request stuck in the database would. The kiosk's latency should not care.
//
// Prints every latency in milliseconds on one line, then the median, the 90th percentile and
// the worst.

#include "db/centres.hpp"
#include "base/config.hpp"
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string_view>
#include <thread>
#include <vector>

using namespace valdrix;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

namespace {

double Millisecondes(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

enum class Tourniquet { Aucun, Libre, Occupe };

constexpr const char* ADRESSE_TOURNIQUET = "127.0.0.2";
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

// Keeps the turnstile screen busy until `arret`: each round locks the reservation from another
// connection, sends the screen its cancellation (which waits on the lock inside the session,
// its database work and its request included), and lets it go after DUREE_REQUETE_LENTE.
void OccuperTourniquet(std::stop_token arret, const test::BaseTest& base, std::uint16_t portHttp,
                       long long idReservation, std::atomic<int>& requetes) {
  auto verrou = base.Ouvrir();
  while (!arret.stop_requested()) {
    verrou->begin();
    *verrou << "UPDATE PLANNING_DETAIL_CLIENT SET PDEC_NOMBRE = PDEC_NOMBRE WHERE PDEC_ID = :id",
        soci::use(idReservation, "id");
    std::jthread requete([&] {
      test::Poster(portHttp, nlohmann::ordered_json{{"type", 50003}, {"id", idReservation}}, ADRESSE_TOURNIQUET);
    });
    std::this_thread::sleep_for(DUREE_REQUETE_LENTE);
    // Rolled back, the lock goes without a conflict: the waiting cancellation then runs.
    verrou->rollback();
    requete.join();
    ++requetes;
  }
  FermerSession(std::move(verrou));
}

}  // namespace

int main(int argc, char** argv) {
  int nombre = 100;
  Tourniquet tourniquet = Tourniquet::Aucun;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--tourniquet" && i + 1 < argc) {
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

  std::string modele = (std::filesystem::temp_directory_path() / "valdrix-bench-XXXXXX").string();
  if (!::mkdtemp(modele.data())) return 1;
  const std::filesystem::path temp = modele;
  ::setenv("TEMP", temp.c_str(), 1);

  try {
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
      dm->DefinirPublication(hub);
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
      // With a turnstile screen, every card is the same member's (made unique for the repeat
      // rule), so that the screen's current member stays the one its slow requests need.
      const int application = tourniquet == Tourniquet::Aucun ? 2 : 6;
      int lecture = 0;
      auto presenter = [&](long long carte) {
        const std::string commande =
            tourniquet == Tourniquet::Aucun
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

      // Two cards first: the listener's first delivery and the first exports are not the
      // steady state.
      std::vector<double> latences;
      std::atomic<int> requetesLentes{0};
      std::jthread occupant;
      for (int i = -2; i < nombre; ++i) {
        // The four demo cards in turn: a card presented twice within 2 s is not delivered again.
        const long long carte = 100001 + ((i + 4) % 4);
        const auto debut = presenter(carte);
        const auto message = navigateur.Message(10s);
        const auto fin = Horloge::now();
        if (!message) throw std::runtime_error("card " + std::to_string(carte) + " never arrived");
        if (i >= 0) latences.push_back(Millisecondes(fin - debut));
        if (i == -1 && tourniquet == Tourniquet::Occupe) {
          // The screen shows the member before its slow requests begin (they need him).
          const auto limite = Horloge::now() + 10s;
          while (test::Poster(http.Port(), nlohmann::ordered_json{{"type", 50001}}, ADRESSE_TOURNIQUET)
                     .value("idErreur", -1) != 0) {
            if (Horloge::now() > limite) throw std::runtime_error("the turnstile screen never showed the member");
            std::this_thread::sleep_for(10ms);
          }
          occupant = std::jthread(OccuperTourniquet, std::cref(base), http.Port(), idReservation,
                                  std::ref(requetesLentes));
          std::this_thread::sleep_for(50ms);
        }
      }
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
      const double median = triees.size() % 2 == 1
                                ? triees[triees.size() / 2]
                                : (triees[triees.size() / 2 - 1] + triees[triees.size() / 2]) / 2.0;
      if (tourniquet == Tourniquet::Occupe) std::printf("slow turnstile requests: %d\n", requetesLentes.load());
      std::printf("cards: %zu  median: %.1f ms  p90: %.1f ms  worst: %.1f ms  mean: %.1f ms\n", triees.size(),
                  median, rang(0.9), triees.back(),
                  std::accumulate(triees.begin(), triees.end(), 0.0) / static_cast<double>(triees.size()));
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
