#pragma once
// The rows of VALDRIX_SESSION: a web session in which somebody logged in is written there, so
// that the browser, which keeps the session identifier, finds its member again after the
// server restarted or forgot an idle session. Each function runs its own operation on
// "Brenk_Pooled" and throws on a database error.

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

inline constexpr int PROGRAMME_SERVEUR_WEB = 2;
// A stored session unused for longer is no longer restored: its row goes when its browser
// comes back with it.
inline constexpr int JOURS_SESSION_STOCKEE = 30;

struct TSessionStockee {
  std::int64_t idBase = -1;
  std::int64_t idClient = 0;   // a NULL column reads 0
  std::int64_t idEmploye = 0;
};

// The stored row of a web session identifier; nullopt when there is none or it expired.
std::optional<TSessionStockee> LireSessionStockee(const std::string& idSession);

// Writes the row of a session in which `idClient` (and the employee, -1 for none) logged in;
// its new VLSE_ID.
std::int64_t AjouterSessionStockee(const std::string& idSession, std::int64_t idClient,
                                   std::int64_t idEmploye);

// Puts another member (or nobody: -1) in an existing row, so that a session logged out, or
// logged in again as somebody else, is not restored as its former member.
void ChangerMembreSessionStockee(std::int64_t idBase, std::int64_t idClient, std::int64_t idEmploye);

// Marks the row as used today.
void ActualiserSessionStockee(std::int64_t idBase);

}  // namespace valdrix
