/*
 * Reads a date column without throwing and formats a time of day for the television.
 */
#include "planning/tv_rows.hpp"

#include "db/sql_dates.hpp"

#include <cstdio>
#include <ctime>

namespace valdrix {

DateHeure DateColonneTV(const soci::row& r, const std::string& nom) {
  if (r.get_indicator(nom) == soci::i_null) return {};
  // Reading a std::tm from another type would throw, so such a column counts as empty.
  if (r.get_properties(nom).get_data_type() != soci::dt_date) return {};
  return DateDepuisTm(r.get<std::tm>(nom));
}

std::string HeureTexteTV(DateHeure date) {
  const DateDecomposee d = date.Decomposer();
  char texte[16];
  std::snprintf(texte, sizeof texte, "%02d:%02d:%02d", d.heure, d.minute, d.seconde);
  return texte;
}

}  // namespace valdrix
