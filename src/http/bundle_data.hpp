#pragma once
// The files of the five browser applications, built into the program. Each bundle is its own
// folder of bundles/ plus the shared bundles/common/ under "common/"; the entry tables are
// generated at build time (cmake/embed_bundles.cmake) and numbered from 1.

#include "http/applications.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace valdrix {

struct EntreeBundle {
  const char* sNomRessource;  // bundle prefix + four digits: "BORNE0004"
  const char* sChemin;        // path inside the application: "index.html", "common/api.js"
  const char* sTypeMime;
  const unsigned char* donnees;
  std::size_t taille;

  std::string_view Contenu() const {
    return {reinterpret_cast<const char*>(donnees), taille};
  }
};

std::span<const EntreeBundle> EntreesBundle(Application application);

// A digest of every bundle file: the applications name their modules, style sheets and icons
// with "?v=" and this value, so that a new start page never runs with modules a browser kept.
std::string_view VersionBundles();
// When the embedded files last changed (seconds since 1970): generated with them, and kept as long
// as their content stays the same.
std::int64_t SecondesBundles();

}  // namespace valdrix
