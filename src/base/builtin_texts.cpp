#include "base/translations.hpp"

#include <array>
#include <memory>

namespace valdrix {
namespace {

struct TexteParId {
  int id;
  const char* texte;
};

constexpr TexteParId TEXTES[] = {
#include "base/builtin_texts.inc"
};

const std::vector<std::string>& Table() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t(TTraductions::NOMBRE);
    for (const auto& e : TEXTES) {
      if (e.id >= 0 && e.id < TTraductions::NOMBRE) t[static_cast<std::size_t>(e.id)] = e.texte;
    }
    return t;
  }();
  return table;
}

}  // namespace

const std::string& TexteIntegre(int id) {
  static const std::string vide;
  if (id < 0 || id >= TTraductions::NOMBRE) return vide;
  return Table()[static_cast<std::size_t>(id)];
}

int NombreTextesIntegres() { return static_cast<int>(std::size(TEXTES)); }

}  // namespace valdrix
