/*
 * Lays out every report first, then replays the resulting pages onto one Cairo PDF surface that
 * streams its bytes to a file descriptor. The layout has to be complete before drawing starts,
 * because a page may print the total number of pages. One text setter serves both passes, so
 * measured and drawn line breaks agree. Cairo reports failures through a status, not exceptions,
 * so the status is checked once the surface is created, after each page and after the surface is
 * finished.
 */
#include "reports/report_render.hpp"

#include "reports/report_pages.hpp"
#include "reports/report_picture.hpp"
#include "reports/report_text.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <unistd.h>

namespace valdrix {
namespace {

// Shared by the stream callback and `Verifier`: `erreur` keeps the errno of a failed write, which
// Cairo's status cannot carry. It must outlive the surface, which holds its address.
struct SortieFichier {
  int fd;
  int erreur = 0;
};

// A write may accept only part of the block, so the loop advances by what was taken: of 5000 bytes
// with 4096 accepted, the next turn sends 904. An interrupted call is simply retried.
cairo_status_t Ecrire(void* closure, const unsigned char* donnees, unsigned int longueur) {
  auto* sortie = static_cast<SortieFichier*>(closure);
  while (longueur > 0) {
    const ssize_t n = ::write(sortie->fd, donnees, longueur);
    if (n < 0) {
      if (errno == EINTR) continue;
      sortie->erreur = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    donnees += n;
    longueur -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

void Teinte(cairo_t* cr, Couleur c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

struct LibererContexte {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

class TDessin {
 public:
  TDessin(cairo_t* cr, TCompositeurTexte& compositeur) : cr_(cr), compositeur_(compositeur) {}

  void Page(const TPagePreparee& page, int iNumero, int iTotal) {
    numero_ = iNumero;
    total_ = iTotal;
    dpi_ = page.format.dDpi;
    cairo_save(cr_);
    // Elements are placed in pixels and the PDF counts in points: at 96 dpi the scale is 0.75, so
    // 96 pixels become 72 points.
    cairo_scale(cr_, 72.0 / dpi_, 72.0 / dpi_);
    for (const TElement& e : page.lstElements) std::visit([this](const auto& x) { Dessiner(x); }, e);
    cairo_restore(cr_);
  }

 private:
  void Dessiner(const TTexte& t) {
    // Page numbers are appended to the text only now, since neither value is known while the pages
    // are laid out.
    switch (t.variable) {
      case Variable::Aucune: compositeur_.Dessiner(cr_, t, t.sTexte, dpi_); break;
      case Variable::NumeroPage: compositeur_.Dessiner(cr_, t, t.sTexte + std::to_string(numero_), dpi_); break;
      case Variable::NombrePages: compositeur_.Dessiner(cr_, t, t.sTexte + std::to_string(total_), dpi_); break;
    }
  }

  void Dessiner(const TTrait& t) {
    Teinte(cr_, t.couleur);
    cairo_set_line_width(cr_, t.dEpaisseur);
    cairo_move_to(cr_, t.x1, t.y1);
    cairo_line_to(cr_, t.x2, t.y2);
    cairo_stroke(cr_);
  }

  void Dessiner(const TCadre& c) {
    cairo_rectangle(cr_, c.rect.x, c.rect.y, c.rect.largeur, c.rect.hauteur);
    if (c.fond) {
      Teinte(cr_, *c.fond);
      // A plain fill consumes the path; preserving it leaves the rectangle for the stroke below.
      if (c.trait) cairo_fill_preserve(cr_);
      else cairo_fill(cr_);
    }
    if (c.trait) {
      Teinte(cr_, *c.trait);
      cairo_set_line_width(cr_, c.dEpaisseur);
      cairo_stroke(cr_);
    }
  }

  void Dessiner(const TImage& i) {
    cairo_surface_t* surface = Surface(i);
    const double l = cairo_image_surface_get_width(surface);
    const double h = cairo_image_surface_get_height(surface);
    // Empty sizes stop here, before the divisions below.
    if (l <= 0 || h <= 0 || i.rect.largeur <= 0 || i.rect.hauteur <= 0) return;
    double sx = i.rect.largeur / l;
    double sy = i.rect.hauteur / h;
    // The smaller scale fits the whole picture and the translation centres it: 200×100 in a
    // 100×100 box is scaled by 0.5 and starts 25 below the top.
    if (i.bProportions) sx = sy = std::min(sx, sy);
    cairo_save(cr_);
    cairo_translate(cr_, i.rect.x + (i.rect.largeur - l * sx) / 2, i.rect.y + (i.rect.hauteur - h * sy) / 2);
    cairo_scale(cr_, sx, sy);
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_rectangle(cr_, 0, 0, l, h);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }

  // A picture repeated on every page (a logo) is decoded once, and embedded once by Cairo.
  cairo_surface_t* Surface(const TImage& i) {
    // Keyed by the address of the bytes, not their content: equal bytes held in two buffers are
    // decoded twice.
    auto trouvee = images_.find(i.octets.get());
    if (trouvee == images_.end()) trouvee = images_.emplace(i.octets.get(), SurfaceImage(i.octets)).first;
    return trouvee->second.get();
  }

  cairo_t* cr_;
  TCompositeurTexte& compositeur_;
  std::map<const std::string*, SurfaceCairo> images_;
  int numero_ = 0;
  int total_ = 0;
  double dpi_ = 96;
};

// The system's error comes first, being more precise than Cairo's general write error.
void Verifier(cairo_status_t status, const SortieFichier& sortie) {
  if (sortie.erreur != 0) throw std::runtime_error(std::strerror(sortie.erreur));
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
}

}  // namespace

void RendrePDF(const std::vector<const TEtat*>& etats, const std::string& sTitre, int fd) {
  TCompositeurTexte compositeur;
  std::vector<TPagePreparee> pages;
  for (const TEtat* etat : etats) {
    std::vector<TPagePreparee> suite = PreparerPages(*etat, compositeur);
    std::move(suite.begin(), suite.end(), std::back_inserter(pages));
  }

  const TFormatPage a4;
  SortieFichier sortie{fd};
  SurfaceCairo pdf(cairo_pdf_surface_create_for_stream(Ecrire, &sortie, PointsPDF(a4.dLargeur, a4.dDpi),
                                                       PointsPDF(a4.dHauteur, a4.dDpi)));
  Verifier(cairo_surface_status(pdf.get()), sortie);
  if (!sTitre.empty()) cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_TITLE, sTitre.c_str());
  cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "valdrix");
  {
    std::unique_ptr<cairo_t, LibererContexte> cr(cairo_create(pdf.get()));
    TDessin dessin(cr.get(), compositeur);
    const int total = static_cast<int>(pages.size());
    for (int n = 0; n < total; ++n) {
      const TFormatPage& f = pages[static_cast<std::size_t>(n)].format;
      // Cairo accepts a new size only before anything is drawn on the current page.
      cairo_pdf_surface_set_size(pdf.get(), PointsPDF(f.dLargeur, f.dDpi), PointsPDF(f.dHauteur, f.dDpi));
      dessin.Page(pages[static_cast<std::size_t>(n)], n + 1, total);
      cairo_show_page(cr.get());
      Verifier(cairo_status(cr.get()), sortie);
    }
  }
  // Finishing still writes through `Ecrire`, so a full disk may show only here and the status
  // needs a last check.
  cairo_surface_finish(pdf.get());
  Verifier(cairo_surface_status(pdf.get()), sortie);
}

}  // namespace valdrix
