#pragma once
// Identifiers and the numbers people read: contract numbers, mandate references, invoice
// numbers. Drawn from the database generators, formatted with each centre's formats.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>

namespace valdrix {

// Next value of IDGENERIQUE; 0 on failure (logged).
std::int64_t GetIDGenerique();

// A contract number of at most 20 characters for the centre at `iIndiceCentre`; empty when the
// centre has no format or on failure (logged).
std::string CreerNumeroContrat(const std::string& sNom, const std::string& sPrenom,
                               int iIndiceCentre);
// The same two on a connection the caller holds in its own transaction: they throw the
// database's errors. A contract number's duplicate test then sees the caller's own rows not yet
// committed (the first contracts of the same sale).
std::int64_t GetIDGenerique(soci::session& sql);
std::string CreerNumeroContrat(soci::session& sql, const std::string& sNom,
                               const std::string& sPrenom, int iIndiceCentre);
// The mandate reference of a client (no database access).
std::string CreerNumeroMandat(std::int64_t idClient, int iIndiceCentre);
// An invoice number of at most 10 characters; a failed serial read counts as 0 (logged).
std::string CreerNumeroFacture(DateHeure DateFacture, int iIndiceCentre);

// The formatting rules alone, for the operations above and their tests.
// Candidate `essai` (1 to 9) of a contract number: "#" the serial, "*" / "+" the next letter of
// the first / last name (the attempt number past its end), anything else itself.
std::string CandidatNumeroContrat(const std::string& format, int taille, const std::string& sNom,
                                  const std::string& sPrenom, std::int64_t serie, int essai);
std::string FormaterNumeroMandat(const std::string& format, std::int32_t codeCentre,
                                 std::int64_t idClient);
// "!" YY, "*" MM, "+" DD, "@" YYYY, "#" the serial; the first 10 characters.
std::string FormaterNumeroFacture(const std::string& format, int taille, DateHeure date,
                                  std::int64_t serie);

}  // namespace valdrix
