#pragma once
// The calendar rules of a sale: due dates of payments and instalments, and the end of an
// access from its article's validity rows. Pure functions, no database.

#include "base/date_time.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// `date` plus `mois` months (negative goes back), the day kept or brought back to the last day
// of a shorter month, the time of day kept.
DateHeure AjouterMois(DateHeure date, int mois);
// `date` plus whole days, the time of day kept.
DateHeure AjouterJours(DateHeure date, int jours);

// The due date of a payment `k` months after `reference`, at least `delai` days after it. An
// empty `sJours` gives reference + delai days + k months; otherwise the days of the month it
// lists ("5;", "1;15;", 0 counting as 1, a day past the month's end as its last day) are tried
// in order in month k, then k + 1 and so on, and the first date late enough is the result.
DateHeure DateEcheance(const std::string& sJours, int k, int delai, DateHeure reference);

// One validity row of an article (ARTICLE_CONFIGURATION), in its order.
struct TEnr_ValiditeArticle {
  std::int32_t iDebut = 0;
  std::int32_t iFin = 0;
  bool bIllimite = false;
  std::int32_t iUnite = 0;  // 4 days, 5 weeks, 6 months
  bool bMensuel = false;
};

inline constexpr std::int32_t UNITE_JOUR = 4;
inline constexpr std::int32_t UNITE_SEMAINE = 5;
inline constexpr std::int32_t UNITE_MOIS = 6;

// The end of an access starting on `debut` by its validity rows; empty (open-ended) for an
// unlimited row, for a monthly row after a row with a unit, or when no row has a unit. The last
// row read decides.
DateHeure FinDeValidite(DateHeure debut, const std::vector<TEnr_ValiditeArticle>& lignes);

}  // namespace valdrix
