/*
 * Turns the bytes of a JPEG or PNG into a Cairo surface. SurfaceImage picks the decoder from the
 * first bytes: DecoderJpeg drives libjpeg and reports failure with nullptr, while Cairo's own PNG
 * reader pulls its input through LirePng. Either failure becomes an exception, and the caller owns
 * the surface it gets.
 */
#include "reports/report_picture.hpp"

#include "db/jpeg_errors.hpp"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace valdrix {
namespace {


// The decoded picture as a 24-bit surface; nullptr when libjpeg gives up. Only plain C objects
// live in this frame, so leaving it by longjmp skips no destructor.
cairo_surface_t* DecoderJpeg(const unsigned char* octets, std::size_t taille) {
  jpeg_decompress_struct info{};
  ErreurJpeg erreur{};
  // Both pointers change after setjmp, so they must be volatile for the cleanup branch to see
  // their current values after a longjmp.
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile ligneCmjn = nullptr;
  info.err = BrancherErreursJpeg(erreur);
  // Set before the decompressor is created, so an error in the steps below comes back here. The
  // zeroed info lets jpeg_destroy_decompress run even when nothing was created.
  if (setjmp(erreur.saut) != 0) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    std::free(ligneCmjn);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, octets, static_cast<unsigned long>(taille));
  jpeg_read_header(&info, TRUE);
  // Cairo's RGB24 is one 32-bit word per pixel, blue in the low byte: BGRX on this machine.
  const bool cmjn = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those pictures are converted by hand
  // below.
  info.out_color_space = cmjn ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) SortieJpeg(reinterpret_cast<j_common_ptr>(&info));
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* donnees = cairo_image_surface_get_data(surface);
  const int pas = cairo_image_surface_get_stride(surface);
  if (cmjn) ligneCmjn = static_cast<unsigned char*>(std::malloc(info.output_width * 4u));
  while (info.output_scanline < info.output_height) {
    unsigned char* ligne = donnees + static_cast<std::ptrdiff_t>(info.output_scanline) * pas;
    JSAMPROW cible = cmjn ? ligneCmjn : ligne;
    jpeg_read_scanlines(&info, &cible, 1);
    if (cmjn) {
      // Adobe writes CMYK JPEGs inverted, which is what every other writer copied.
      for (JDIMENSION x = 0; x < info.output_width; ++x) {
        const unsigned char* p = ligneCmjn + x * 4;
        // In the inverted form 255 means no ink, so each channel is scaled by k: 255, 128, 0 with
        // k 255 gives red 255, green 128, blue 0, and k 0 gives black.
        const unsigned k = p[3];
        ligne[x * 4 + 0] = static_cast<unsigned char>(p[2] * k / 255);
        ligne[x * 4 + 1] = static_cast<unsigned char>(p[1] * k / 255);
        ligne[x * 4 + 2] = static_cast<unsigned char>(p[0] * k / 255);
        ligne[x * 4 + 3] = 0xFF;
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(ligneCmjn);
  cairo_surface_mark_dirty(surface);
  return surface;
}

struct LecturePng {
  std::string_view reste;
};

cairo_status_t LirePng(void* closure, unsigned char* donnees, unsigned int longueur) {
  auto* lecture = static_cast<LecturePng*>(closure);
  // A request beyond the remaining bytes fails as a whole, which stops Cairo on a truncated file.
  if (lecture->reste.size() < longueur) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(donnees, lecture->reste.data(), longueur);
  lecture->reste.remove_prefix(longueur);
  return CAIRO_STATUS_SUCCESS;
}

void LibererOctets(void* octets) { delete static_cast<std::shared_ptr<const std::string>*>(octets); }

}  // namespace

SurfaceCairo SurfaceImage(const std::shared_ptr<const std::string>& octets) {
  if (!octets || octets->size() < 8) throw std::runtime_error("image vide ou tronquée");
  const std::string_view debut(*octets);
  if (debut.substr(0, 3) == "\xFF\xD8\xFF") {
    SurfaceCairo surface(DecoderJpeg(reinterpret_cast<const unsigned char*>(octets->data()), octets->size()));
    if (!surface) throw std::runtime_error("image JPEG illisible");
    // The surface may outlive the caller's copy of the bytes: it holds its own reference.
    auto* reference = new std::shared_ptr<const std::string>(octets);
    // On success Cairo owns the reference and calls LibererOctets when the data is released. On
    // failure it is deleted here and the decoded surface is still returned, only without its
    // original bytes.
    if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG,
                                    reinterpret_cast<const unsigned char*>((*reference)->data()),
                                    (*reference)->size(), LibererOctets, reference) != CAIRO_STATUS_SUCCESS) {
      delete reference;
    }
    return surface;
  }
  if (debut.substr(0, 8) == "\x89PNG\r\n\x1A\n") {
    LecturePng lecture{debut};
    SurfaceCairo surface(cairo_image_surface_create_from_png_stream(LirePng, &lecture));
    // Cairo hands back a surface in an error state rather than null, so the status has to be
    // asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("image PNG illisible");
    return surface;
  }
  throw std::runtime_error("image d'un format inconnu (JPEG ou PNG attendu)");
}

}  // namespace valdrix
