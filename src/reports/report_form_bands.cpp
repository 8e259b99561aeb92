/*
 * Appends ready-made bands to a report and writes the numbers and dates they hold. A table has no
 * object of its own: its heading and its rows line up only because the caller passes the same
 * column list to both functions. The column widths are added up as given, and nothing here fits
 * them to the page. Blank text stands for a missing date or an unmeasured value.
 */
#include "reports/report_form_bands.hpp"

#include "db/date_texts.hpp"

#include <cmath>
#include <cstdio>

namespace valdrix {
namespace {

constexpr Couleur TEINTE_ENTETE = 0xD6E0EA;
constexpr Couleur TEINTE_LIGNE = 0xEEF2F6;
constexpr Couleur BLEU_TITRE = 0x1F3A5A;
constexpr double HAUTEUR_LIGNE = 18;
constexpr double MARGE_CELLULE = 4;

}  // namespace

void AjouterEnTete(TEtat& etat, const std::string& sCentre, const std::string& sTitre,
                   const std::vector<std::string>& lstLignes) {
  const double largeur = etat.format.LargeurUtile();
  const double hauteur = 58 + 18.0 * static_cast<double>(lstLignes.size()) + 14;
  TBande& bande = etat.Ajouter(TypeBande::Titre, hauteur);
  bande.Texte({0, 0, largeur, 24}, sCentre, {.dTaille = 14, .bGras = true}).bRetourLigne = false;
  bande.Texte({0, 28, largeur, 26}, sTitre, {.dTaille = 16, .bGras = true, .couleur = BLEU_TITRE})
      .bRetourLigne = false;
  double y = 58;
  for (const std::string& ligne : lstLignes) {
    bande.Texte({0, y, largeur, 18}, ligne, {.dTaille = 10}).bRetourLigne = false;
    y += 18;
  }
  bande.Trait(0, y + 6, largeur, y + 6, 1.5).couleur = BLEU_TITRE;
}

void AjouterSection(TEtat& etat, const std::string& sLibelle) {
  const double largeur = etat.format.LargeurUtile();
  TBande& bande = etat.Ajouter(TypeBande::EnteteGroupe, 34);
  bande.Texte({0, 12, largeur, 20}, sLibelle, {.dTaille = 12, .bGras = true, .couleur = BLEU_TITRE})
      .bRetourLigne = false;
}

void AjouterEnTeteTableau(TEtat& etat, TypeBande type, const std::vector<TColonneEtat>& colonnes) {
  TBande& bande = etat.Ajouter(type, HAUTEUR_LIGNE + 4);
  double x = 0;
  for (const TColonneEtat& c : colonnes) x += c.dLargeur;
  // A frame has a black outline by default; clearing it leaves just the tint. The frame enters the
  // band's list ahead of the captions.
  bande.Cadre({0, 0, x, HAUTEUR_LIGNE + 4}, TEINTE_ENTETE).trait = std::nullopt;
  x = 0;
  for (const TColonneEtat& c : colonnes) {
    TTexte& texte = bande.Texte({x + MARGE_CELLULE, 0, c.dLargeur - 2 * MARGE_CELLULE, HAUTEUR_LIGNE + 4},
                                c.sLibelle, {.dTaille = 9, .bGras = true}, c.alignement);
    texte.bRetourLigne = false;
    texte.bCentreVertical = true;
    x += c.dLargeur;
  }
}

void AjouterLigneTableau(TEtat& etat, const std::vector<TColonneEtat>& colonnes,
                         const std::vector<std::string>& lstValeurs, bool bTeinte, bool bGras) {
  TBande& bande = etat.Ajouter(TypeBande::Detail, HAUTEUR_LIGNE);
  double x = 0;
  for (const TColonneEtat& c : colonnes) x += c.dLargeur;
  if (bTeinte) bande.Cadre({0, 0, x, HAUTEUR_LIGNE}, TEINTE_LIGNE).trait = std::nullopt;
  x = 0;
  // The columns drive the loop: a value beyond the last column is not printed.
  for (std::size_t i = 0; i < colonnes.size(); ++i) {
    const TColonneEtat& c = colonnes[i];
    TTexte& texte = bande.Texte({x + MARGE_CELLULE, 0, c.dLargeur - 2 * MARGE_CELLULE, HAUTEUR_LIGNE},
                                i < lstValeurs.size() ? lstValeurs[i] : std::string(),
                                {.dTaille = 9, .bGras = bGras}, c.alignement);
    texte.bRetourLigne = false;
    texte.bCentreVertical = true;
    x += c.dLargeur;
  }
}

void AjouterParagraphe(TEtat& etat, const std::string& sTexte, bool bItalique) {
  TBande& bande = etat.Ajouter(TypeBande::Detail, 18);
  TTexte& texte = bande.Texte({MARGE_CELLULE, 2, etat.format.LargeurUtile() - 2 * MARGE_CELLULE, 16}, sTexte,
                              {.dTaille = 9.5, .bItalique = bItalique});
  texte.bAgrandir = true;
}

std::string TexteNombre(double dValeur, int iDecimales) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.*f", iDecimales, dValeur);
  std::string texte = tampon;
  // Without a point there are no decimals to trim, so 100 keeps its zeros. Otherwise 61.40 is cut
  // to 61.4 and becomes 61,4, while 60.00 loses its zeros and then the point.
  if (const std::size_t point = texte.find('.'); point != std::string::npos) {
    while (texte.back() == '0') texte.pop_back();
    if (texte.back() == '.') texte.pop_back();
    else texte[point] = ',';
  }
  // At two decimals, -0.001 is written -0.00 and trimmed to -0.
  if (texte == "-0") texte = "0";
  return texte;
}

// The test is on the value before rounding: 0.001 at two decimals gives 0, not a blank.
std::string TexteMesure(double dValeur, int iDecimales) {
  return dValeur == 0 ? std::string() : TexteNombre(dValeur, iDecimales);
}

std::string TexteDateEtat(DateHeure date) { return date.EstVide() ? std::string() : TexteDateCourte(date); }

std::optional<int> AgeLe(DateHeure naissance, DateHeure le) {
  if (naissance.EstVide() || le.EstVide()) return std::nullopt;
  const DateDecomposee n = naissance.Decomposer();
  const DateDecomposee d = le.Decomposer();
  int age = d.annee - n.annee;
  // The birthday has not come yet that year: born on 12/04/1990, a member is 32 on 11/04/2023 and
  // 33 the next day.
  if (d.mois < n.mois || (d.mois == n.mois && d.jour < n.jour)) --age;
  return age;
}

std::string LigneMembre(const std::string& sNom, DateHeure naissance, DateHeure le) {
  std::string ligne = sNom;
  if (naissance.EstVide()) return ligne;
  ligne += ", né(e) le " + TexteDateCourte(naissance);
  // The age is left out when `le` is empty or falls before the birth date; the birth date itself
  // still shows.
  if (const std::optional<int> age = AgeLe(naissance, le); age && *age >= 0) {
    ligne += " (" + std::to_string(*age) + " ans)";
  }
  return ligne;
}

}  // namespace valdrix
