#pragma once
// What the reference lists of a person's record read from the club database. Plain functions
// on the caller's connection and transaction; they throw the database's errors.

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// A city of the VILLE table: a postal code and its town, as a record points to them.
struct TEnr_Ville {
  std::int64_t id = 0;
  std::string CodePostal;
  std::string Nom;
  std::string Pays;
};

std::vector<TEnr_Ville> LireVilles(soci::session& sql);

}  // namespace valdrix
