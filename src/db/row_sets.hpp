#pragma once
// The rows of a statement about one record, each read into the caller's record type.

#include <soci/soci.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace valdrix {

// Every row of `requete` (the record bound as :id), each read by `lire`, in the statement's order.
template <class Lecture>
auto LireLignes(soci::session& sql, const std::string& requete, std::int64_t id, Lecture&& lire) {
  const long long cle = id;
  soci::rowset<soci::row> lignes = (sql.prepare << requete, soci::use(cle, "id"));
  std::vector<decltype(lire(std::declval<const soci::row&>()))> liste;
  for (const soci::row& r : lignes) liste.push_back(lire(r));
  return liste;
}

// Every row of `requete`, a statement without parameters, each read by `lire`, in its order.
template <class Lecture>
auto LireLignes(soci::session& sql, const std::string& requete, Lecture&& lire) {
  soci::rowset<soci::row> lignes = sql.prepare << requete;
  std::vector<decltype(lire(std::declval<const soci::row&>()))> liste;
  for (const soci::row& r : lignes) liste.push_back(lire(r));
  return liste;
}

}  // namespace valdrix
