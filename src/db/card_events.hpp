#pragma once
// What a card presented at a club reader (and a change of the class planning) turns into: the
// pending command of T_CONTROLE_ACCES, the 2-second repeat rule, and the delivery to the kiosk,
// instant-planning and planning-TV sessions through the front that holds them.

#include <soci/session.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// Implemented by whoever holds the live sessions; called on the core thread.
class IDestinatairesCarte {
 public:
  virtual ~IDestinatairesCarte() = default;
  // `InsertionCarte(sCommande)` of every live interactive-kiosk session, or, when `sDestination`
  // is not empty, only of those whose idSession equals it (EstDestinataire).
  virtual void InsertionCarteBornes(const std::string& /*sCommande*/,
                                    const std::string& /*sDestination*/) {}
  // The same for the instant-planning sessions.
  virtual void InsertionCartePlanning(const std::string& /*sCommande*/,
                                      const std::string& /*sDestination*/) {}
  // The planning changed: `NotificationPlanning` of every live planning-TV session, then, when
  // the list's first slot holds a session, its `NotificationEffacement`. Nothing without one.
  virtual void NotificationPlanningTV() {}
};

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

// Hands a command to the applications its flags name.
void DistribuerCommande(const TEnr_CommandeCarte& commande, IDestinatairesCarte& destinataires);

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
