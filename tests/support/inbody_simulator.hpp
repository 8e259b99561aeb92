#pragma once
// A body-composition analyser on a pseudo-terminal pair: the link opens `Chemin()` as its serial
// port and the simulator answers on the other side, as the analysers do: status "4" until the
// lock is released, "1" (waiting for the client's data), "2" while measuring, "3" when done,
// then a results frame whose every field holds a distinct known value (ValeurChamp). Each
// scenario spoils one part of that, as real lines and analysers do.
//
// Threads: the simulator answers on a thread of its own; what it received is read under its lock.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace valdrix::test {

enum class ScenarioInBody {
  Normal,
  Lent,               // answers one byte at a time
  Bruit,              // noise and unknown frames before each answer
  SansETX,            // status answers never end
  DeuxTrames,         // each status answer comes after a "4" one, at once
  JamaisUn,           // never asks for the client's data
  QuatreEnMesure,     // cancels while measuring
  QuatreApresResultats,  // locks itself instead of sending the results
  SansResultats,      // never answers the results request
  LigneFermee,        // the line goes dead once the client's data came
};

class SimulateurInBody {
 public:
  // `sondagesMesure`: status requests answered "2" before the measurement is done.
  explicit SimulateurInBody(ScenarioInBody scenario = ScenarioInBody::Normal, int sondagesMesure = 2);
  ~SimulateurInBody();
  SimulateurInBody(const SimulateurInBody&) = delete;
  SimulateurInBody& operator=(const SimulateurInBody&) = delete;

  // The device path the link opens.
  const std::string& Chemin() const { return chemin_; }

  // The frames received, each without STX and ETX, in order.
  std::vector<std::string> TramesRecues() const;
  // How many received frames are exactly `contenu`.
  int Compter(std::string_view contenu) const;
  // The client data frame's content ("u..."), "" before it came.
  std::string DonneesClient() const;
  // Returns once nothing came for a little while (what the link sent last is read), at most 2 s.
  void AttendreCalme() const;

  // The text of field `i` of the results frame (field 0 follows the letter "d").
  static std::string ValeurChamp(std::size_t i);
  // Its value as the server reads it (field 0 reads as 0).
  static double Valeur(std::size_t i);
  // The whole results frame, STX to ETX.
  static std::string TrameResultats();
  static constexpr std::size_t NOMBRE_CHAMPS = 450;

 private:
  void Boucle(std::stop_token arret);
  void Repondre(const std::string& contenu);
  void Ecrire(const std::string& octets);
  std::string Statut(char statut) const;

  const ScenarioInBody scenario_;
  const int sondagesMesure_;
  int maitre_ = -1;
  int esclave_ = -1;  // kept open so the line lives between two openings by the link
  std::string chemin_;
  // The analyser's state, on the simulator's thread only.
  char statut_ = '4';
  int sondagesRestants_ = 0;
  bool bMesure_ = false;
  bool bFerme_ = false;

  std::atomic<std::chrono::steady_clock::rep> dernierOctet_{0};
  mutable std::mutex verrou_;  // guards recues_
  std::vector<std::string> recues_;
  std::jthread thread_;
};

}  // namespace valdrix::test
