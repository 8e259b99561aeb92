/*
 * Turns a report's bands into laid-out pages in one pass. TPagination measures the footers first,
 * because their total height sets the lower limit of the flow. Executer then opens a page, which
 * places the title and headers, and runs the flowing bands down it, opening another page when the
 * next band does not fit. The cursor y_ and the flag flotSurPage_ carry the state between these
 * steps. Footers are drawn last, once the number of pages is known.
 */
#include "reports/report_pages.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace valdrix {
namespace {

// Bands of these types are placed by NouvellePage or PlacerPieds. Executer keeps them out of the
// flow with this test, or they would be drawn a second time.
bool EstCadreDePage(TypeBande type) {
  return type == TypeBande::Titre || type == TypeBande::EntetePage || type == TypeBande::EnteteColonnes ||
         type == TypeBande::PiedPage;
}

// A band with the heights its growing texts need.
struct TBandeMesuree {
  const TBande* bande = nullptr;
  double dHauteur = 0;
  double dCroissance = 0;
  std::vector<double> hauteursTextes;  // per item; 0 for items that do not grow
};

// A band never shrinks here. With a band of 30 and a text at y 5, height 10, needing 25, the 15
// under the text are kept: 5 + 25 + 15 gives a band of 45 and a growth of 15. Of several growing
// texts, the one asking for most decides.
TBandeMesuree Mesurer(const TBande& bande, TCompositeurTexte& compositeur, double dDpi) {
  TBandeMesuree m{&bande, bande.dHauteur, 0, std::vector<double>(bande.lstElements.size(), 0.0)};
  double bas = bande.dHauteur;
  for (std::size_t i = 0; i < bande.lstElements.size(); ++i) {
    const auto* texte = std::get_if<TTexte>(&bande.lstElements[i]);
    if (!texte || !texte->bAgrandir) continue;
    const double h = std::max(texte->rect.hauteur, compositeur.Hauteur(*texte, dDpi));
    m.hauteursTextes[i] = h;
    // What lies under the box inside the band stays under it.
    bas = std::max(bas, texte->rect.y + h + (bande.dHauteur - texte->rect.y - texte->rect.hauteur));
  }
  m.dCroissance = bas - bande.dHauteur;
  m.dHauteur = bas;
  return m;
}

void Deplacer(TRect& r, double dx, double dy) {
  r.x += dx;
  r.y += dy;
}

void Placer(const TBandeMesuree& m, const TFormatPage& format, double y, TPagePreparee& page) {
  const double x = format.dMargeGauche;
  if (m.bande->fond) {
    TCadre teinte;
    teinte.rect = {x, y, format.LargeurUtile(), m.dHauteur};
    teinte.trait.reset();
    teinte.fond = m.bande->fond;
    page.lstElements.emplace_back(teinte);
  }
  for (std::size_t i = 0; i < m.bande->lstElements.size(); ++i) {
    // Works on a copy, since header and footer bands are placed again on other pages from the same
    // unshifted originals.
    TElement element = m.bande->lstElements[i];
    std::visit(
        [&](auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, TTrait>) {
            e.x1 += x;
            e.x2 += x;
            e.y1 += y;
            e.y2 += y;
          } else {
            Deplacer(e.rect, x, y);
            if constexpr (std::is_same_v<T, TTexte>) {
              if (e.bAgrandir) e.rect.hauteur = m.hauteursTextes[i];
            } else if constexpr (std::is_same_v<T, TCadre>) {
              if (e.bEtirer) e.rect.hauteur += m.dCroissance;
            }
          }
        },
        element);
    page.lstElements.push_back(std::move(element));
  }
}

class TPagination {
 public:
  TPagination(const TEtat& etat, TCompositeurTexte& compositeur) : etat_(etat), compositeur_(compositeur) {
    for (const TBande& b : etat.lstBandes) {
      if (b.type == TypeBande::PiedPage) {
        pieds_.push_back(Mesurer(b, compositeur, etat.format.dDpi));
        hauteurPieds_ += pieds_.back().dHauteur;
      }
    }
  }

  std::vector<TPagePreparee> Executer() {
    const double dpi = etat_.format.dDpi;
    NouvellePage(true);
    std::vector<TBandeMesuree> flot;
    for (const TBande& b : etat_.lstBandes) {
      if (!EstCadreDePage(b.type)) flot.push_back(Mesurer(b, compositeur_, dpi));
    }
    for (std::size_t i = 0; i < flot.size(); ++i) {
      const TBandeMesuree& m = flot[i];
      double besoin = m.dHauteur;
      // A group header never ends a page alone: it goes with the band that follows it.
      if (m.bande->type == TypeBande::EnteteGroupe && i + 1 < flot.size() && !flot[i + 1].bande->bNouvellePage) {
        // With a limit of 1000, y_ at 950, a header of 30 and a next band of 40, the need is 70
        // and both go to a new page, although the header alone would fit.
        besoin += flot[i + 1].dHauteur;
      }
      // Without flotSurPage_, a band too tall for any page, or one asking for a new page right at
      // the top, would leave a page without flowing bands before it.
      if (flotSurPage_ && (m.bande->bNouvellePage || y_ + besoin > Limite())) NouvellePage(false);
      Placer(m, etat_.format, y_, pages_.back());
      y_ += m.dHauteur;
      flotSurPage_ = true;
    }
    PlacerPieds();
    return std::move(pages_);
  }

 private:
  // Counts the footers left out of the last page too, so the limit is the same on every page.
  double Limite() const { return etat_.format.dHauteur - etat_.format.dMargeBas - hauteurPieds_; }

  void NouvellePage(bool premiere) {
    pages_.push_back(TPagePreparee{etat_.format, {}});
    y_ = etat_.format.dMargeHaut;
    flotSurPage_ = false;
    // The title first whatever the order the bands were added in, then the headers.
    for (const TypeBande type : {TypeBande::Titre, TypeBande::EntetePage, TypeBande::EnteteColonnes}) {
      if (type == TypeBande::Titre && !premiere) continue;
      for (const TBande& b : etat_.lstBandes) {
        if (b.type != type) continue;
        const TBandeMesuree m = Mesurer(b, compositeur_, etat_.format.dDpi);
        Placer(m, etat_.format, y_, pages_.back());
        y_ += m.dHauteur;
      }
    }
  }

  void PlacerPieds() {
    for (std::size_t n = 0; n < pages_.size(); ++n) {
      const bool derniere = n + 1 == pages_.size();
      double y = Limite();
      for (const TBandeMesuree& m : pieds_) {
        if (!(derniere && m.bande->bSaufDernierePage)) Placer(m, etat_.format, y, pages_[n]);
        // Advances for a skipped footer as well, so the ones after it keep their place.
        y += m.dHauteur;
      }
    }
  }

  const TEtat& etat_;
  TCompositeurTexte& compositeur_;
  std::vector<TBandeMesuree> pieds_;
  double hauteurPieds_ = 0;
  std::vector<TPagePreparee> pages_;
  double y_ = 0;
  bool flotSurPage_ = false;
};

}  // namespace

std::vector<TPagePreparee> PreparerPages(const TEtat& etat, TCompositeurTexte& compositeur) {
  return TPagination(etat, compositeur).Executer();
}

}  // namespace valdrix
