#pragma once
// The banks and cities a registration form chooses from or adds. Plain functions on the
// caller's connection and transaction; they throw the database's errors.

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_Banque {
  std::int64_t id = -1;
  std::string sSociete;  // the bank's name
  std::string sCode;     // bank code
  std::string sBic;
};

// Every bank, by name.
std::vector<TEnr_Banque> LireBanques(soci::session& sql);
// The bank of a code and BIC.
std::optional<std::int64_t> TrouverBanque(soci::session& sql, const std::string& code, const std::string& bic);
void InsererBanque(soci::session& sql, std::int64_t id, const TEnr_Banque& banque, const std::string& codePays,
                   std::int32_t codeCentre);

// The city of a name and postal code.
std::optional<std::int64_t> TrouverVille(soci::session& sql, const std::string& nom, const std::string& codePostal);
void InsererVille(soci::session& sql, std::int64_t id, const std::string& nom, const std::string& codePostal,
                  const std::string& pays, std::int32_t codeCentre);

}  // namespace valdrix
