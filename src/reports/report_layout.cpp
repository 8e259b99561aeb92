/*
 * Builds the in-memory model of a report; nothing is drawn here. Each adding call appends an item
 * to a band, or a band to a report, and returns a reference through which the caller sets the
 * remaining fields. That reference holds only until the next addition to the same list, which may
 * move its entries.
 */
#include "reports/report_layout.hpp"

#include <cmath>
#include <utility>

namespace valdrix {

TTexte& TBande::Texte(TRect rect, std::string sTexte, TPolice police, Alignement alignement) {
  TTexte texte;
  texte.rect = rect;
  texte.sTexte = std::move(sTexte);
  texte.police = std::move(police);
  texte.alignement = alignement;
  return std::get<TTexte>(lstElements.emplace_back(std::move(texte)));
}

TTrait& TBande::Trait(double x1, double y1, double x2, double y2, double dEpaisseur) {
  return std::get<TTrait>(lstElements.emplace_back(TTrait{x1, y1, x2, y2, dEpaisseur, NOIR}));
}

TCadre& TBande::Cadre(TRect rect, std::optional<Couleur> fond) {
  TCadre cadre;
  cadre.rect = rect;
  cadre.fond = fond;
  return std::get<TCadre>(lstElements.emplace_back(cadre));
}

TImage& TBande::Image(TRect rect, std::shared_ptr<const std::string> octets) {
  TImage image;
  image.rect = rect;
  image.octets = std::move(octets);
  return std::get<TImage>(lstElements.emplace_back(std::move(image)));
}

// The default page width of 793 pixels gives 793 * 72 / 96 = 594.75, rounded to 595 points. `dDpi`
// must not be 0.
int PointsPDF(double dPixels, double dDpi) { return static_cast<int>(std::lround(dPixels * 72.0 / dDpi)); }

TBande& TEtat::Ajouter(TypeBande type, double dHauteur) {
  TBande& bande = lstBandes.emplace_back();
  bande.type = type;
  bande.dHauteur = dHauteur;
  return bande;
}

TBande& TEtat::Ajouter(const TBande& modele) { return lstBandes.emplace_back(modele); }

}  // namespace valdrix
