/*
 * Does the calendar arithmetic of a sale. A month step counts in whole months and then fits the
 * day to the length of the month reached; due dates and validity ends are built on it. A date that
 * cannot be composed falls back to the input date instead of raising an error.
 */
#include "sale/sale_dates.hpp"

#include <algorithm>
#include <charconv>

namespace valdrix {
namespace {

// `mois` must be 1 to 12, as it indexes the table.
int JoursDansMois(int annee, int mois) {
  static constexpr int JOURS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return mois == 2 && bissextile ? 29 : JOURS[mois - 1];
}

// The date of month `k` after `reference` on day `jour` of that month (its last day when the
// month is shorter), at midnight like the reference's day.
DateHeure JourDuMois(DateHeure reference, int k, int jour) {
  // Only the year and month of the shifted date are kept; the day is replaced by the one asked
  // for.
  DateDecomposee d = AjouterMois(reference, k).Decomposer();
  d.jour = std::min(jour, JoursDansMois(d.annee, d.mois));
  return DateHeure::Composer(d).value_or(reference);
}

std::vector<int> JoursListes(std::string texte) {
  // The closing separator lets the loop below pick up the last day too, so "1;15" reads like
  // "1;15;".
  if (!texte.empty() && texte.back() != ';') texte += ';';
  std::vector<int> jours;
  std::size_t debut = 0;
  for (std::size_t fin = texte.find(';'); fin != std::string::npos;
       debut = fin + 1, fin = texte.find(';', debut)) {
    int jour = 0;
    const char* premier = texte.data() + debut;
    // Text that is not a number leaves `jour` at 0, which the clamp turns into 1.
    std::from_chars(premier, texte.data() + fin, jour);
    jours.push_back(std::clamp(jour, 1, 31));
  }
  return jours;
}

}  // namespace

DateHeure AjouterJours(DateHeure date, int jours) { return DateHeure(date.Jours() + jours); }

DateHeure AjouterMois(DateHeure date, int mois) {
  const DateHeure jour = date.Jour();
  DateDecomposee d = jour.Decomposer();
  // November 2024 plus 3 months: 2024 × 12 + 10 + 3 = 24301, which is year 2025, remainder 1, so
  // February.
  const int total = d.annee * 12 + (d.mois - 1) + mois;
  d.annee = total / 12;
  d.mois = total % 12 + 1;
  d.jour = std::min(d.jour, JoursDansMois(d.annee, d.mois));
  const auto resultat = DateHeure::Composer(d);
  if (!resultat) return date;
  return DateHeure(resultat->Jours() + (date.Jours() - jour.Jours()));
}

DateHeure DateEcheance(const std::string& sJours, int k, int delai, DateHeure reference) {
  if (sJours.empty()) return AjouterMois(AjouterJours(reference, delai), k);
  const std::vector<int> jours = JoursListes(sJours);
  if (jours.empty()) return AjouterMois(AjouterJours(reference, delai), k);
  const DateHeure auPlusTot = AjouterJours(reference.Jour(), delai);
  // Each month tried is later than the one before, so one comes late enough; the bound only
  // guards against dates outside the calendar's range.
  constexpr int MOIS_ESSAYES = 1200;
  // With "5;", k = 0, a delay of 10 days and a reference of 20 January, 5 January is before the
  // 30th, so the result is 5 February. Days are tried as listed, not sorted.
  for (int mois = k; mois < k + MOIS_ESSAYES; ++mois) {
    for (const int jour : jours) {
      const DateHeure candidat = JourDuMois(reference, mois, jour);
      if (candidat >= auPlusTot) return candidat;
    }
  }
  return auPlusTot;
}

DateHeure FinDeValidite(DateHeure debut, const std::vector<TEnr_ValiditeArticle>& lignes) {
  DateHeure fin;
  bool uniteLue = false;
  for (const TEnr_ValiditeArticle& l : lignes) {
    if (l.bMensuel && uniteLue) return {};
    if (l.bIllimite) return {};
    // Both ends count: 1 to 12 months from 10 March is 12 months, less a day, so 9 March. Rows
    // restart from `debut` and do not add up.
    const int n = l.iFin - l.iDebut + 1;
    switch (l.iUnite) {
      case UNITE_JOUR: fin = AjouterJours(debut, n); break;
      case UNITE_SEMAINE: fin = AjouterJours(debut, 7 * n); break;
      case UNITE_MOIS: fin = AjouterJours(AjouterMois(debut, n), -1); break;
      default: break;
    }
    if (l.iUnite != 0) uniteLue = true;
  }
  return fin;
}

}  // namespace valdrix
