/*
 * Finds the public address by asking web services and returns the first answer that is not blank,
 * trimmed. The direct service is tried once; failing that, one page drawn at random is asked
 * repeatedly. Request errors are caught, so the caller gets an empty string and not an exception.
 */
#include "host/external_ip.hpp"

#include "base/log.hpp"
#include "base/system.hpp"
#include "http/http_client.hpp"

#include <random>
#include <thread>

namespace valdrix {
namespace {

constexpr std::chrono::milliseconds DELAI_REQUETE{2000};
constexpr int ESSAIS = 10;

std::string Nettoyer(const std::string& texte) {
  // Control characters count as blank, which removes line ends; the unsigned type keeps bytes
  // above 127 from comparing as negative and being cut.
  const auto estBlanc = [](unsigned char c) { return c <= ' '; };
  std::size_t debut = 0;
  std::size_t fin = texte.size();
  while (debut < fin && estBlanc(static_cast<unsigned char>(texte[debut]))) ++debut;
  while (fin > debut && estBlanc(static_cast<unsigned char>(texte[fin - 1]))) --fin;
  return texte.substr(debut, fin - debut);
}

std::string SansBarreFinale(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

std::string TrouverIPExterne(const TEnr_Interface& config, std::chrono::milliseconds pause) {
  std::random_device alea;
  const int n = std::uniform_int_distribution<int>(1, 18)(alea);
  std::string resultat;

  if (!config.sServiceEchoIP.empty()) {
    try {
      resultat = Nettoyer(HttpGet(config.sServiceEchoIP, DELAI_REQUETE));
    } catch (const std::exception&) {
      // The first service is a shortcut; the echo sites below are the ones worth reporting.
    }
  }

  // Draws 1 to 9 use the first site and 10 to 18 the second: 14 asks its /ip5.php.
  const std::string& site = n <= 9 ? config.sSiteEchoIP1 : config.sSiteEchoIP2;
  if (site.empty()) return resultat;
  const std::string url = SansBarreFinale(site) + "/ip" + std::to_string(n <= 9 ? n : n - 9) + ".php";
  // Skipped when the first service answered; a blank reply uses up an attempt just as an error
  // does.
  for (int essai = 0; resultat.empty() && essai < ESSAIS; ++essai) {
    try {
      resultat = Nettoyer(HttpGet(url, DELAI_REQUETE));
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("TrouverIPExterne (") + (EstHttps(url) ? "https" : "http") +
                       "): " + e.what());
    }
    if (resultat.empty()) std::this_thread::sleep_for(pause);
  }
  return resultat;
}

}  // namespace valdrix
