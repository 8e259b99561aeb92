/*
 * Sets one text at a time in a single Pango layout that is reused for measuring and drawing. Both
 * paths go through `Composer`, which resets font, text, width and alignment on each call, so
 * nothing carries over from the previous text. Pango counts in units of 1/PANGO_SCALE pixel, hence
 * the conversions on the way in and out.
 */
#include "reports/report_text.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string_view>

namespace valdrix {
namespace {

// The Windows faces the documents were designed with, and their metric-compatible free faces:
// the same widths, so the same line breaks.
const char* Famille(std::string_view famille) {
  // An empty name falls back to the sans face. Other unknown names return null, and the caller
  // then passes the original name to Pango.
  if (famille == "Arial" || famille.empty()) return "Liberation Sans";
  if (famille == "Times New Roman") return "Liberation Serif";
  if (famille == "Courier New") return "Liberation Mono";
  return nullptr;
}

void Teinte(cairo_t* cr, Couleur c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

}  // namespace

TCompositeurTexte::TCompositeurTexte() {
  contexte_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(contexte_, options);
  cairo_font_options_destroy(options);
  // Without this, Pango would round glyph positions to whole units of the device and bring back
  // the grid dependence that the font options remove.
  pango_context_set_round_glyph_positions(contexte_, FALSE);
  layout_ = pango_layout_new(contexte_);
}

TCompositeurTexte::~TCompositeurTexte() {
  g_object_unref(layout_);
  g_object_unref(contexte_);
}

// The returned layout still belongs to the setter and is overwritten by the next call, so callers
// must use it at once and not release it.
PangoLayout* TCompositeurTexte::Composer(const TTexte& texte, const std::string& sAffiche, double dDpi) {
  const TPolice& p = texte.police;
  PangoFontDescription* police = pango_font_description_new();
  const char* famille = Famille(p.sFamille);
  pango_font_description_set_family(police, famille ? famille : p.sFamille.c_str());
  pango_font_description_set_weight(police, p.bGras ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(police, p.bItalique ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Points on a screen of dDpi pixels per inch, as the layout's pixels are.
  pango_font_description_set_absolute_size(police, p.dTaille * dDpi / 72.0 * PANGO_SCALE);
  pango_layout_set_font_description(layout_, police);
  pango_font_description_free(police);

  pango_layout_set_text(layout_, sAffiche.data(), static_cast<int>(sAffiche.size()));
  if (texte.bRetourLigne) {
    pango_layout_set_width(layout_, static_cast<int>(texte.rect.largeur * PANGO_SCALE));
    // Breaks between words where possible, and inside a word only when it is wider than the box.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout_, texte.alignement == Alignement::Droite   ? PANGO_ALIGN_RIGHT
                                        : texte.alignement == Alignement::Centre ? PANGO_ALIGN_CENTER
                                                                                 : PANGO_ALIGN_LEFT);
  } else {
    // A width of -1 turns wrapping off, which also clears the width left by an earlier text.
    pango_layout_set_width(layout_, -1);
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
  }
  return layout_;
}

double TCompositeurTexte::Hauteur(const TTexte& texte, double dDpi) {
  // Pango gives an empty layout the height of one line, so an empty text must be answered before
  // it.
  if (texte.sTexte.empty()) return 0;
  PangoRectangle logique;
  pango_layout_get_extents(Composer(texte, texte.sTexte, dDpi), nullptr, &logique);
  return static_cast<double>(logique.height) / PANGO_SCALE;
}

void TCompositeurTexte::Dessiner(cairo_t* cr, const TTexte& texte, const std::string& sAffiche, double dDpi) {
  const TRect& r = texte.rect;
  // The background fills the whole box, even when there is no text to show.
  if (texte.fond) {
    Teinte(cr, *texte.fond);
    cairo_rectangle(cr, r.x, r.y, r.largeur, r.hauteur);
    cairo_fill(cr);
  }
  if (sAffiche.empty()) return;
  PangoLayout* layout = Composer(texte, sAffiche, dDpi);
  PangoRectangle logique;
  pango_layout_get_extents(layout, nullptr, &logique);
  const double largeur = static_cast<double>(logique.width) / PANGO_SCALE;
  const double hauteur = static_cast<double>(logique.height) / PANGO_SCALE;
  double x = r.x;
  if (!texte.bRetourLigne) {
    // One line: aligned by hand, since Pango aligns only inside a set width.
    if (texte.alignement == Alignement::Droite) x += r.largeur - largeur;
    else if (texte.alignement == Alignement::Centre) x += (r.largeur - largeur) / 2;
  }
  // A text taller than its box starts at the top, so that the clip cuts only its end: with 20 of
  // room and 30 of text the offset is 0, not -5.
  const double y = texte.bCentreVertical ? r.y + std::max(0.0, (r.hauteur - hauteur) / 2) : r.y;

  // Save and restore confine the clip to this text; otherwise it would also cut whatever is drawn
  // next.
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.largeur, r.hauteur);
  cairo_clip(cr);
  Teinte(cr, texte.police.couleur);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace valdrix
