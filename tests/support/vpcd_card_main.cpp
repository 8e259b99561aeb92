// Puts a card on pcscd's virtual reader, for the card kiosks of the demo: the card stays there
// until SIGTERM or SIGINT, or for the seconds given; exits 1 when the reader goes away.
//
//   vpcd-card UID-HEX [--seconds N] [--port P]
//
// UID-HEX is the card's UID, first byte first ("000186A1": card number 100001).

#include "support/vpcd_card.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

volatile std::sig_atomic_t arret = 0;

void Arreter(int) { arret = 1; }

int Usage() {
  std::fprintf(stderr, "usage: vpcd-card UID-HEX [--seconds N] [--port P]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using valdrix::test::CarteVirtuelle;
  std::string texteUid;
  long secondes = -1;
  long port = CarteVirtuelle::PORT_LECTEUR;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      secondes = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--port" && i + 1 < argc) {
      port = std::strtol(argv[++i], nullptr, 10);
    } else if (!a.empty() && a[0] != '-' && texteUid.empty()) {
      texteUid = a;
    } else {
      return Usage();
    }
  }
  const auto uid = CarteVirtuelle::LireHexa(texteUid);
  if (!uid || uid->size() > 10 || port <= 0 || port > 65535) return Usage();

  std::signal(SIGTERM, Arreter);
  std::signal(SIGINT, Arreter);
  CarteVirtuelle carte(*uid, static_cast<std::uint16_t>(port));
  if (!carte.Poser()) {
    std::fprintf(stderr, "vpcd-card: nothing listens on 127.0.0.1:%ld (scripts/pcscd-start)\n", port);
    return 1;
  }
  std::printf("vpcd-card: card %s on the reader\n", texteUid.c_str());
  std::fflush(stdout);
  for (long dixiemes = 0; !arret && (secondes < 0 || dixiemes < secondes * 10); ++dixiemes) {
    if (!carte.LienOuvert()) {
      std::fprintf(stderr, "vpcd-card: the reader went away (pcscd stopped)\n");
      return 1;
    }
    struct timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  carte.Retirer();
  return 0;
}
