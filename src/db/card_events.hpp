#pragma once
// What a card presented at a club reader (and a change of the class planning) turns into: the
// pending command of T_CONTROLE_ACCES, the 2-second repeat rule, and what the data module tells
// whoever hands the events on to the sessions (the event hub, push/event_hub.hpp).

#include <soci/session.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// Whether a session receives a command sent to `sDestination` (empty: every session).
bool EstDestinataire(std::string_view idSession, std::string_view sDestination);

// TCAC_APPLICATION bits.
constexpr int APPLICATION_BORNES = 2;
constexpr int APPLICATION_PLANNING = 4;

struct TEnr_CommandeCarte {
  std::string sCommande;
  int iApplication = 0;
  std::string sSource;
  std::string sDestination;
};

// The newest type-3 command from or to `adresse`; nullopt when there is none.
std::optional<TEnr_CommandeCarte> LireDerniereCommande(soci::session& sql, const std::string& adresse);

// What the data module tells of the database's events, on the core thread. It must return at
// once: whatever the sessions do with an event happens elsewhere.
class IPublicationEvenements {
 public:
  virtual ~IPublicationEvenements() = default;
  // A card was presented at a reader: its command, with the applications its flags name
  // (APPLICATION_BORNES, APPLICATION_PLANNING) and its destination ("" for every session).
  virtual void CartePresentee(const TEnr_CommandeCarte& commande) = 0;
  // Reservations were made or cancelled: the planning TV's queue (T_PLANNING_TV) has changes.
  virtual void PlanningModifie() = 0;
};

// A card presented twice within 2 seconds is delivered once; the repeat empties the memory, so
// a third presentation is delivered again.
class TFiltreRepetition {
 public:
  using Instant = std::chrono::system_clock::time_point;
  static constexpr std::chrono::seconds DELAI{2};

  explicit TFiltreRepetition(Instant debut) : dtDernierEvent_(debut) {}

  // Whether `commande` is delivered at `maintenant`.
  bool Accepter(const std::string& commande, Instant maintenant);
  // Remembers a delivered command.
  void Noter(const std::string& commande, Instant maintenant);

  const std::string& DerniereCommande() const { return sDernierEvent_; }
  Instant Dernier() const { return dtDernierEvent_; }

 private:
  std::string sDernierEvent_;
  Instant dtDernierEvent_;
};

}  // namespace valdrix
