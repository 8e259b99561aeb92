// A language file as the club installs it beside the program: any bytes, in UTF-8 or Windows-1252,
// loaded into a translation table.

#include "base/translations.hpp"
#include "fuzz_folder.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// True when `texte` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool Utf8Valide(std::string_view texte) {
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    std::size_t suite = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) suite = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) suite = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) suite = 3, cp = c & 0x07;
    else return false;
    if (i + suite >= texte.size()) return false;
    for (std::size_t k = 1; k <= suite; ++k) {
      const auto s = static_cast<unsigned char>(texte[i + k]);
      if ((s & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s & 0x3F);
    }
    if ((suite == 2 && cp < 0x800) || (suite == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += suite + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view octets(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path& racine = valdrix::fuzz::DossierFuzz::Chemin();
  std::filesystem::create_directories(racine / "Langue");
  const int langue = valdrix::LANGUE_ANGLAIS;
  std::ofstream(racine / "Langue" / valdrix::FichierLangue(langue), std::ios::binary | std::ios::trunc)
      .write(octets.data(), static_cast<std::streamsize>(octets.size()));

  valdrix::TTraductions table;
  valdrix::ChargerTraduction(table, langue, racine);
  // Every text of the table is shown in a browser or a window: it must be UTF-8 whatever came in.
  for (int id = 0; id < valdrix::TTraductions::NOMBRE; ++id) {
    if (!Utf8Valide(table[id])) std::abort();
  }
  if (!table[-1].empty() || !table[valdrix::TTraductions::NOMBRE].empty()) std::abort();
  if (!Utf8Valide(valdrix::VersUtf8(octets))) std::abort();
  return 0;
}
