/*
 * Writes dates by splitting them into fields, and reads typed ones by fixed positions, leaving
 * DateHeure::Composer to decide whether the day exists.
 */
#include "db/date_texts.hpp"

#include <charconv>
#include <cstdio>

namespace valdrix {
namespace {

std::string Format(const char* format, int a, int b, int c) {
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, format, a, b, c);
  return tampon;
}

// The whole text must be a number: "12" gives 12, while "1a" stops at the letter and gives
// nullopt.
std::optional<int> Nombre(std::string_view t) {
  int n = 0;
  const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || fin != t.data() + t.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string TexteDate(DateHeure date) {
  if (date.EstVide()) return {};
  const DateDecomposee d = date.Decomposer();
  return Format("%02d-%02d-%04d", d.jour, d.mois, d.annee);
}

std::string TexteHeure(DateHeure date) {
  const DateDecomposee d = date.Decomposer();
  return Format("%02d:%02d:%02d", d.heure, d.minute, d.seconde);
}

// Has no case for an empty date, unlike TexteDate: the fields Decomposer gives are written as they
// are.
std::string TexteDateCourte(DateHeure date) {
  const DateDecomposee d = date.Decomposer();
  return Format("%02d/%02d/%04d", d.jour, d.mois, d.annee);
}

std::string TexteHeureCourte(DateHeure date) {
  const DateDecomposee d = date.Decomposer();
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%02d:%02d", d.heure, d.minute);
  return tampon;
}

std::string TexteDateHeureCourte(DateHeure date) {
  return TexteDateCourte(date) + " " + TexteHeureCourte(date);
}

std::optional<DateHeure> LireDateSaisie(std::string_view texte) {
  // Ten characters exactly, which makes the fixed positions below valid.
  if (texte.size() != 10) return std::nullopt;
  DateDecomposee d;
  std::optional<int> jour, mois, annee;
  // Both separators must match: "05/03/2024" is read as 5 March, "05/03-2024" fits neither layout
  // and leaves the three numbers empty.
  if ((texte[2] == '-' || texte[2] == '/') && texte[5] == texte[2]) {
    jour = Nombre(texte.substr(0, 2));
    mois = Nombre(texte.substr(3, 2));
    annee = Nombre(texte.substr(6, 4));
  } else if (texte[4] == '-' && texte[7] == '-') {
    annee = Nombre(texte.substr(0, 4));
    mois = Nombre(texte.substr(5, 2));
    jour = Nombre(texte.substr(8, 2));
  }
  // Years before 1800 are refused, so "05/03/0024" gives nullopt.
  if (!jour || !mois || !annee || *annee < 1800) return std::nullopt;
  d.jour = *jour;
  d.mois = *mois;
  d.annee = *annee;
  return DateHeure::Composer(d);
}

}  // namespace valdrix
