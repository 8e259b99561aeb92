// The simulated body-composition analyser as a program, for the browser tests and the demo:
// prints "PORT <device path>" once its line is open, then answers until SIGTERM or SIGINT.
//
//   inbody_simulator [--scenario normal|lent|bruit|sans-etx|deux-trames|jamais-un|
//                     quatre-en-mesure|quatre-apres-resultats|sans-resultats|ligne-fermee]
//                    [--sondages N]

#include "support/inbody_simulator.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

volatile std::sig_atomic_t arret = 0;

void Arreter(int) { arret = 1; }

}  // namespace

int main(int argc, char** argv) {
  using valdrix::test::ScenarioInBody;
  const std::map<std::string, ScenarioInBody> scenarios{
      {"normal", ScenarioInBody::Normal},
      {"lent", ScenarioInBody::Lent},
      {"bruit", ScenarioInBody::Bruit},
      {"sans-etx", ScenarioInBody::SansETX},
      {"deux-trames", ScenarioInBody::DeuxTrames},
      {"jamais-un", ScenarioInBody::JamaisUn},
      {"quatre-en-mesure", ScenarioInBody::QuatreEnMesure},
      {"quatre-apres-resultats", ScenarioInBody::QuatreApresResultats},
      {"sans-resultats", ScenarioInBody::SansResultats},
      {"ligne-fermee", ScenarioInBody::LigneFermee},
  };
  ScenarioInBody scenario = ScenarioInBody::Normal;
  int sondages = 6;  // about a second and a half of measuring at the analyser's own pace
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scenario" && i + 1 < argc && scenarios.count(argv[i + 1])) {
      scenario = scenarios.at(argv[++i]);
    } else if (a == "--sondages" && i + 1 < argc) {
      sondages = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "inbody_simulator: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::signal(SIGTERM, Arreter);
  std::signal(SIGINT, Arreter);
  valdrix::test::SimulateurInBody simulateur(scenario, sondages);
  std::printf("PORT %s\n", simulateur.Chemin().c_str());
  std::fflush(stdout);
  while (!arret) {
    struct timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}
