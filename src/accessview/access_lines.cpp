/*
 * Turns the counts and dates of a card's right into the texts and numbers shown on its line and in
 * the right pane, without touching a widget or the database. Durations are split into hours,
 * minutes and seconds in one place, which both the line's text and the pane use. A remaining count
 * of 0 leaves its part out.
 */
#include "accessview/access_lines.hpp"

#include "db/date_texts.hpp"

#include <cmath>
#include <cstdio>

namespace valdrix::accessview {

namespace {

std::string DeuxChiffres(std::int64_t n) {
  char tampon[24];
  std::snprintf(tampon, sizeof tampon, "%02lld", static_cast<long long>(n));
  return tampon;
}

std::string TroisChiffres(std::int64_t n) {
  char tampon[24];
  std::snprintf(tampon, sizeof tampon, "%03lld", static_cast<long long>(n));
  return tampon;
}

}  // namespace

TDuree DecouperDuree(std::int64_t secondes) {
  // Hours are not capped at a day: 90061 seconds gives 25 hours, 1 minute and 1 second.
  if (secondes < 0) secondes = 0;
  return {secondes / 3600, static_cast<int>(secondes / 60 % 60), static_cast<int>(secondes % 60)};
}

std::string TexteDureeLigne(std::int64_t secondes) {
  const TDuree d = DecouperDuree(secondes);
  return DeuxChiffres(d.heures) + ":" + DeuxChiffres(d.minutes) + ":" + DeuxChiffres(d.secondes);
}

std::string TexteValidite(DateHeure fin) {
  if (fin.EstVide()) return "Illimité";
  return "Valide jusqu'au " + TexteDateCourte(fin);
}

std::string TexteRestantLigne(const TEnr_DroitLigne& ligne, const TTraductions& textes) {
  if (ligne.Restant_Seance > 0) return textes[6996] + ": " + std::to_string(ligne.Restant_Seance);
  if (ligne.Restant_Temps > 0) return textes[3744] + ": " + TexteDureeLigne(ligne.Restant_Temps);
  return {};
}

TEnr_Panneau ContenuPanneau(const TEnr_DroitLigne& ligne, const TTraductions& textes) {
  TEnr_Panneau p;
  p.sAcces = ligne.Nom;
  p.sValidite = TexteValidite(ligne.Fin);
  if (ligne.Restant_Temps > 0) {
    p.sTitreRestant = textes[3744];
    p.sTitreConsomme = textes[6998];
    p.bTemps = true;
    p.restant = DecouperDuree(ligne.Restant_Temps);
    p.consomme = DecouperDuree(ligne.Consomme_Temps);
  }
  // Must stay after the time block: both write the two titles and the last one wins.
  if (ligne.Restant_Seance > 0) {
    p.sTitreRestant = textes[6996];
    p.sTitreConsomme = textes[6997];
    p.bSeances = true;
    p.sSeancesRestantes = TroisChiffres(ligne.Restant_Seance);
    p.sSeancesConsommees = TroisChiffres(ligne.Consomme_Seance);
  }
  return p;
}

std::int64_t SecondesDepuis(DateHeure entree, DateHeure maintenant) {
  // The added microsecond keeps a whole second held a hair too low, such as 59.9999999, from being
  // floored to 59.
  const double secondes = std::floor((maintenant.Jours() - entree.Jours()) * 86400.0 + 1e-6);
  return secondes > 0 ? static_cast<std::int64_t>(secondes) : 0;
}

}  // namespace valdrix::accessview
