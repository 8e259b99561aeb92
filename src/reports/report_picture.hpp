#pragma once
// Pictures of the documents (logos, photos), read from the bytes the database holds.

#include <cairo.h>

#include <memory>
#include <string>

namespace valdrix {

struct LibererSurface {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceCairo = std::unique_ptr<cairo_surface_t, LibererSurface>;

// The picture of JPEG or PNG bytes. A JPEG keeps its bytes attached, so a PDF embeds them as
// they are instead of a larger re-encoding. Throws std::runtime_error when the bytes are no
// picture that decodes.
SurfaceCairo SurfaceImage(const std::shared_ptr<const std::string>& octets);

}  // namespace valdrix
