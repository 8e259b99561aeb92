// The stand-in card gateway as a program, for the browser tests and the demo: listens on the
// loopback, prints "PORT <n>" once it does, runs until SIGTERM or SIGINT.

#include "support/gateway_simulator.hpp"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int Usage() {
  std::cerr << "usage: gateway_simulator [--hmac-key HEX] [--port N] [--public-key-out FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cle(valdrix::essai::kCleHmacDemo);
  unsigned long port = 0;
  std::string fichierCle;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string valeur = argv[++i];
    if (option == "--hmac-key") {
      cle = valeur;
    } else if (option == "--port") {
      char* fin = nullptr;
      port = std::strtoul(valeur.c_str(), &fin, 10);
      if (valeur.empty() || *fin != '\0' || port > 65535) return Usage();
    } else if (option == "--public-key-out") {
      fichierCle = valeur;
    } else {
      return Usage();
    }
  }

  // Blocked before the network threads start, so that only sigwait below receives them.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

  try {
    valdrix::essai::SimulateurPasserelle passerelle(cle, static_cast<std::uint16_t>(port));
    if (!fichierCle.empty()) passerelle.EcrireClePublique(fichierCle);
    std::cout << "PORT " << passerelle.Port() << "\n" << std::flush;
    int recu = 0;
    sigwait(&signaux, &recu);
  } catch (const std::exception& e) {
    std::cerr << "gateway_simulator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
