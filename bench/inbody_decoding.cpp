// How long the server takes to turn an InBody 770 results frame (450 fields, the simulator's
// frame) into the measurements it stores: field splitting, number reading and the model's
// mapping, without the database.
//
//   inbody_decoding [count]      (default 20000 frames)
//
// Prints the median and the 99th percentile in microseconds.

#include "fitness/inbody_results.hpp"
#include "support/inbody_simulator.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  using namespace valdrix;
  const int nombre = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const std::string trame = test::SimulateurInBody::TrameResultats();
  std::vector<double> durees;
  durees.reserve(static_cast<std::size_t>(nombre));
  double controle = 0;
  for (int i = 0; i < nombre; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    const TrameResultatsInBody r = DecoderTrameResultats(trame);
    const std::vector<MesureInBody> mesures = MesuresInBody(INBODY_770, r.valeurs);
    const auto fin = std::chrono::steady_clock::now();
    controle += mesures.back().dValeur;
    durees.push_back(std::chrono::duration<double, std::micro>(fin - debut).count());
  }
  std::sort(durees.begin(), durees.end());
  const auto rang = [&](double q) { return durees[static_cast<std::size_t>(q * static_cast<double>(durees.size() - 1))]; };
  std::printf("inbody_decoding: %d frames of %zu bytes (InBody 770, 47 measurements; check %.0f)\n", nombre,
              trame.size(), controle);
  std::printf("median %.1f us, 99th percentile %.1f us\n", rang(0.5), rang(0.99));
  std::printf("RESULTAT\tInBody 770 frame decoding: median\t%.1f\t-\tus\t-\n", rang(0.5));
  std::printf("RESULTAT\tInBody 770 frame decoding: p99\t%.1f\t-\tus\t-\n", rang(0.99));
  return 0;
}
