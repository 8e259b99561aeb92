// How long a presented card takes to reach the kiosk browser: from the commit of the card row
// that the back office writes in T_CONTROLE_ACCES to the message arriving on a websocket client
// of the kiosk. The whole path is the program's: the Firebird event, the data module's card
// read, the kiosk's member lookup and picture export, the push channel.
//
//   card_latency [count]      (default 100 cards; needs the local Firebird server)
//
// Prints every latency in milliseconds on one line, then the median, the 90th percentile and
// the worst.

#include "db/centres.hpp"
#include "base/config.hpp"
#include "db/data_module.hpp"
#include "db/pool.hpp"
#include "http/http_server.hpp"
#include "kiosk/kiosk_delivery.hpp"
#include "kiosk_fixture.hpp"
#include "support/database_fixture.hpp"
#include "support/websocket_client.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <thread>
#include <vector>

using namespace valdrix;
using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

namespace {

double Millisecondes(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int nombre = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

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
      auto dm = std::make_shared<TdmInterface>(coeur, TdmInterface::Options{0ms, nullptr});
      TServeurHttp http(reseau);
      http.Sessions().DefinirFabrique(Application::Borne, BrancherBornes(http.Sessions(), dm, reseau));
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
      auto presenter = [&](long long carte) {
        const std::string commande = "{\"idCarte\":" + std::to_string(carte) + "}";
        sql->begin();
        *sql << "INSERT INTO T_CONTROLE_ACCES (TCAC_TYPE_COMMANDE, TCAC_COMMANDE, TCAC_APPLICATION, "
                "TCAC_SOURCE, TCAC_DESTINATION) VALUES (3, :commande, 2, :source, '')",
            soci::use(commande, "commande"), soci::use(source, "source");
        sql->commit();
        return Horloge::now();
      };

      // Two cards first: the listener's first delivery and the first exports are not the
      // steady state.
      std::vector<double> latences;
      for (int i = -2; i < nombre; ++i) {
        // The four demo cards in turn: a card presented twice within 2 s is not delivered again.
        const long long carte = 100001 + ((i + 4) % 4);
        const auto debut = presenter(carte);
        const auto message = navigateur.Message(10s);
        const auto fin = Horloge::now();
        if (!message) throw std::runtime_error("card " + std::to_string(carte) + " never arrived");
        if (i >= 0) latences.push_back(Millisecondes(fin - debut));
      }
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
