/*
 * Plays a body-composition device on a pseudo-terminal, so that the code under test can open it
 * like a serial port. A thread reads the master side, cuts the bytes into frames, records each
 * frame and answers it from a small state machine whose current status is one digit. The scenario
 * given at construction bends single answers: missing, doubled, slow, noisy or cut off. The test's
 * thread reads the recorded frames under a lock, while the status and measurement state are
 * changed by the loop's thread.
 */
#include "support/inbody_simulator.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace valdrix::test {

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ESC = 0x1B;

// Trame("c4") is the four bytes 02 63 34 03; Trame("") is the two markers alone.
std::string Trame(std::string_view contenu) { return std::string(1, STX) + std::string(contenu) + ETX; }

}  // namespace

SimulateurInBody::SimulateurInBody(ScenarioInBody scenario, int sondagesMesure)
    : scenario_(scenario), sondagesMesure_(sondagesMesure) {
  maitre_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (maitre_ < 0 || ::grantpt(maitre_) != 0 || ::unlockpt(maitre_) != 0) {
    throw std::runtime_error("pseudo-terminal indisponible");
  }
  char nom[128];
  if (::ptsname_r(maitre_, nom, sizeof nom) != 0) throw std::runtime_error("ptsname_r");
  chemin_ = nom;
  // Kept open for the simulator's whole life: on Linux, reading the master fails once no one holds
  // the slave side, for instance between two openings by the client.
  esclave_ = ::open(nom, O_RDWR | O_NOCTTY);
  if (esclave_ < 0) throw std::runtime_error("ouverture de " + chemin_);
  // Raw from the start: nothing the link sends may be echoed or changed.
  termios t{};
  ::tcgetattr(esclave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(esclave_, TCSANOW, &t);
  // Started last, when the descriptors and the raw mode it depends on are ready.
  thread_ = std::jthread([this](std::stop_token arret) { Boucle(arret); });
}

// The thread is joined before the descriptors are closed, since its loop polls and reads them. The
// master is already -1 if the scenario closed the line.
SimulateurInBody::~SimulateurInBody() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  if (maitre_ >= 0) ::close(maitre_);
  if (esclave_ >= 0) ::close(esclave_);
}

std::string SimulateurInBody::ValeurChamp(std::size_t i) { return std::to_string(i) + ".25"; }

// The number expected for a field: 3 gives 3.25, matching the text sent. Field 0 is the exception,
// expected as 0.0 although its text is "0.25".
double SimulateurInBody::Valeur(std::size_t i) { return i == 0 ? 0.0 : static_cast<double>(i) + 0.25; }

std::string SimulateurInBody::TrameResultats() {
  std::string contenu = "d";
  // Every field is followed by ESC, the last one included: "d0.25", ESC, "1.25", ESC and so on.
  for (std::size_t i = 0; i < NOMBRE_CHAMPS; ++i) contenu += ValeurChamp(i) + ESC;
  return Trame(contenu);
}

std::vector<std::string> SimulateurInBody::TramesRecues() const {
  std::lock_guard verrou(verrou_);
  return recues_;
}

// Compares whole contents without the markers, so "c" does not count "c4".
int SimulateurInBody::Compter(std::string_view contenu) const {
  std::lock_guard verrou(verrou_);
  int n = 0;
  for (const auto& t : recues_) n += t == contenu ? 1 : 0;
  return n;
}

std::string SimulateurInBody::DonneesClient() const {
  std::lock_guard verrou(verrou_);
  for (const auto& t : recues_) {
    if (!t.empty() && t[0] == 'u') return t;
  }
  return {};
}

// Returns once no byte has arrived for more than 60 ms, or after 2 s without telling the caller
// that the line was still busy.
void SimulateurInBody::AttendreCalme() const {
  using namespace std::chrono;
  const auto limite = steady_clock::now() + 2s;
  // What was written just now is read within one turn of the simulator's loop.
  std::this_thread::sleep_for(60ms);
  while (steady_clock::now() < limite) {
    const auto dernier = steady_clock::time_point(steady_clock::duration(dernierOctet_.load()));
    if (steady_clock::now() - dernier > 60ms) return;
    std::this_thread::sleep_for(10ms);
  }
}

// A frame may be spread over several reads, so its content and state outlive each turn. Bytes
// outside a frame are dropped and a new STX discards an unfinished one. The 10 ms poll bounds how
// long an idle loop takes to see a stop request.
void SimulateurInBody::Boucle(std::stop_token arret) {
  std::string enCours;
  bool dansTrame = false;
  while (!arret.stop_requested() && !bFerme_) {
    pollfd p{maitre_, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
    char octets[256];
    const ssize_t n = ::read(maitre_, octets, sizeof octets);
    if (n <= 0) continue;
    dernierOctet_ = std::chrono::steady_clock::now().time_since_epoch().count();
    // Tested for each byte because an answer may close the line halfway through the buffer.
    for (ssize_t i = 0; i < n && !bFerme_; ++i) {
      const char c = octets[i];
      if (c == STX) {
        enCours.clear();
        dansTrame = true;
      } else if (c == ETX && dansTrame) {
        dansTrame = false;
        {
          // Recorded before the answer, so a client that has its answer finds its frame here. The
          // lock is released first because writing can be slow.
          std::lock_guard verrou(verrou_);
          recues_.push_back(enCours);
        }
        Repondre(enCours);
      } else if (dansTrame) {
        enCours += c;
      }
    }
  }
}

std::string SimulateurInBody::Statut(char statut) const {
  const std::string contenu = std::string("c") + statut;
  if (scenario_ == ScenarioInBody::SansETX) return std::string(1, STX) + contenu;
  return Trame(contenu);
}

void SimulateurInBody::Repondre(const std::string& contenu) {
  if (contenu == "c") {
    // With 2 polls set, the first two still answer '2' and the third ends the measurement, since
    // the counter is compared before it is decremented.
    if (bMesure_ && sondagesRestants_-- <= 0) {
      bMesure_ = false;
      statut_ = scenario_ == ScenarioInBody::QuatreEnMesure ? '4' : '3';
    }
    if (scenario_ == ScenarioInBody::DeuxTrames) {
      // The first would end the measurement if it were analysed.
      Ecrire(Statut('4') + Statut(statut_));
    } else {
      Ecrire(Statut(statut_));
    }
  } else if (contenu == "l0") {
    // Acts only on status 4 and sends nothing; the client learns the new status from its next "c".
    if (statut_ == '4') statut_ = scenario_ == ScenarioInBody::JamaisUn ? '2' : '1';
  } else if (!contenu.empty() && contenu[0] == 'u') {
    if (scenario_ == ScenarioInBody::LigneFermee) {
      ::close(maitre_);
      maitre_ = -1;
      bFerme_ = true;
      return;
    }
    Ecrire(Trame("u"));
    statut_ = '2';
    bMesure_ = true;
    sondagesRestants_ = sondagesMesure_;
  } else if (contenu == "d") {
    // The results are replaced by a status frame here; SansResultats leaves the request
    // unanswered.
    if (scenario_ == ScenarioInBody::QuatreApresResultats) {
      statut_ = '4';
      Ecrire(Statut('4'));
    } else if (scenario_ != ScenarioInBody::SansResultats) {
      Ecrire(TrameResultats());
    }
  } else if (contenu == "l1") {
    statut_ = '4';
  }
}

void SimulateurInBody::Ecrire(const std::string& octets) {
  std::string envoi;
  if (scenario_ == ScenarioInBody::Bruit) {
    // Noise ending in ETX (a frame of an unknown letter), an unknown frame and a short one.
    envoi = std::string("\xFF\x41", 2) + ETX + Trame("z9") + Trame("");
  }
  envoi += octets;
  // A four-byte status frame takes four writes 1 ms apart, so the reader has to assemble it.
  if (scenario_ == ScenarioInBody::Lent) {
    // Byte by byte for the short answers; the results frame in small pieces.
    const std::size_t morceau = envoi.size() > 64 ? 32 : 1;
    for (std::size_t i = 0; i < envoi.size(); i += morceau) {
      const std::size_t n = std::min(morceau, envoi.size() - i);
      if (::write(maitre_, envoi.data() + i, n) != static_cast<ssize_t>(n)) return;
      ::usleep(1000);
    }
    return;
  }
  std::size_t ecrits = 0;
  // A write may accept only part of the bytes; the rest is sent in the next turn, and an error
  // abandons it.
  while (ecrits < envoi.size()) {
    const ssize_t n = ::write(maitre_, envoi.data() + ecrits, envoi.size() - ecrits);
    if (n <= 0) return;
    ecrits += static_cast<std::size_t>(n);
  }
}

}  // namespace valdrix::test
