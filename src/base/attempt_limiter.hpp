#pragma once
// Attempts counted per key (a member, a caller's address): a key that reaches its threshold of
// counted attempts within the window is refused for a while, so that short personal codes
// cannot be tried one after the other.
//
// The refusal lasts `delaiPremier` when the threshold is reached; every attempt made while
// refused, and every counted attempt while the threshold is still reached, doubles it (up to
// `delaiMax`) and starts it again from that attempt. The count forgets attempts older than the
// window; once none is left and no refusal runs, the key starts afresh.
//
// Thread-safe: one instance is shared by every session of an application.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace valdrix {

class TLimiteurTentatives {
 public:
  using Horloge = std::chrono::steady_clock;
  using Instant = Horloge::time_point;

  struct Regle {
    int iSeuil;                        // counted attempts within the window that start a refusal
    std::chrono::seconds fenetre;      // how long an attempt is counted
    std::chrono::seconds delaiPremier; // the first refusal
    std::chrono::seconds delaiMax;     // the longest refusal
  };

  explicit TLimiteurTentatives(Regle regle, std::function<Instant()> maintenant = &Horloge::now);

  // Whether `cle` is refused now. A refused attempt lengthens the refusal.
  bool Refuser(const std::string& cle);
  // Counts an attempt of `cle` (a failed log-in, a mail sent). True when `cle` is refused from
  // now on, so that the caller logs it.
  bool Compter(const std::string& cle);
  // `cle` starts afresh (a successful log-in).
  void Oublier(const std::string& cle);

  // The refusal `cle` is under now; zero when none.
  std::chrono::seconds RefusRestant(const std::string& cle);
  // Keys remembered (for tests: forgotten keys do not pile up).
  std::size_t NombreCles();

 private:
  struct Etat {
    std::deque<Instant> tentatives;
    Instant finRefus{};
    std::chrono::seconds delai{0};
  };

  // Starts or lengthens the refusal of `e` at `t`.
  void Prolonger(Etat& e, Instant t);
  // Drops attempts out of the window; true when nothing is left to remember.
  bool Oublie(Etat& e, Instant t) const;
  // From time to time, the keys with nothing left to remember are dropped.
  void Nettoyer(Instant t);

  const Regle regle_;
  const std::function<Instant()> maintenant_;
  std::mutex verrou_;  // guards the members below
  std::unordered_map<std::string, Etat> etats_;
  Instant dernierNettoyage_{};
};

// Log-ins by personal code (web space and kiosk): 5 failures of one member, or 50 from one
// outside address (a club's Wi-Fi puts many members behind one), within 15 minutes; then refused
// 1 minute, 2, 4, 8, and 15 at most.
inline constexpr TLimiteurTentatives::Regle REGLE_CONNEXION_MEMBRE{
    5, std::chrono::minutes(15), std::chrono::minutes(1), std::chrono::minutes(15)};
inline constexpr TLimiteurTentatives::Regle REGLE_CONNEXION_ADRESSE{
    50, std::chrono::minutes(15), std::chrono::minutes(1), std::chrono::minutes(15)};

}  // namespace valdrix
