#pragma once
// Texts of the documents set with Pango. One setter measures growing boxes while pages are laid
// out and draws them afterwards, so both see the same line breaks. Metrics are unhinted: the
// PDF is vector and must not depend on a screen's pixel grid.
//
// Threads: one setter per rendering; Pango's font map is per thread.

#include "reports/report_layout.hpp"

#include <cairo.h>

#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace valdrix {

class TCompositeurTexte {
 public:
  TCompositeurTexte();
  ~TCompositeurTexte();
  TCompositeurTexte(const TCompositeurTexte&) = delete;
  TCompositeurTexte& operator=(const TCompositeurTexte&) = delete;

  // Height in pixels of the text set in its box's width, on a page of `dDpi`.
  double Hauteur(const TTexte& texte, double dDpi);
  // Draws `sAffiche` (the text with what its variable adds) in the text's box, clipped to it.
  void Dessiner(cairo_t* cr, const TTexte& texte, const std::string& sAffiche, double dDpi);

 private:
  PangoLayout* Composer(const TTexte& texte, const std::string& sAffiche, double dDpi);

  PangoContext* contexte_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

}  // namespace valdrix
