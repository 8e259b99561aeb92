/*
 * Parses an INI file once, in the constructor, into an ordered list of sections holding key/value
 * pairs, then answers lookups from that list without touching the file again. The line reader
 * fills the sections and the list of damaged lines. The first section is nameless and collects
 * stray keys; lookups refuse an empty section name, so its content stays out of reach. Integer
 * lookups go through the text lookup, so both match names the same way.
 */
#include "base/ini_file.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace valdrix {
namespace {

const char BOM_UTF8[] = "\xEF\xBB\xBF";

// Blanks as the file's editors leave them: spaces, tabs and a CR of a Windows line end.
std::string Rogne(std::string_view texte) {
  const auto debut = texte.find_first_not_of(" \t\r");
  if (debut == std::string_view::npos) return {};
  const auto fin = texte.find_last_not_of(" \t\r");
  return std::string(texte.substr(debut, fin - debut + 1));
}

// Tab is let through as an ordinary blank. The unsigned cast keeps UTF-8 bytes from 0x80 up from
// comparing as negative and so counting as control characters.
bool AUnCaractereDeControle(std::string_view texte) {
  return std::any_of(texte.begin(), texte.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

// A template, so that one search serves both the list being filled and the const list of the
// lookups.
template <class Liste>
auto Trouver(Liste& liste, const std::string& nom) -> decltype(liste.begin()) {
  return std::find_if(liste.begin(), liste.end(),
                      [&](const auto& e) { return boost::iequals(e.first, nom); });
}

}  // namespace

FichierIni::FichierIni(const std::filesystem::path& fichier) {
  std::ifstream entree(fichier, std::ios::binary);
  if (!entree) throw std::runtime_error("cannot open " + fichier.string());
  std::ostringstream tout;
  tout << entree.rdbuf();
  Lire(tout.str(), fichier.filename().string());
}

void FichierIni::Lire(const std::string& contenu, const std::string& nom) {
  std::string_view reste(contenu);
  if (reste.substr(0, 3) == BOM_UTF8) reste.remove_prefix(3);

  // Keys before any section, or after a damaged section line, land in a section no caller
  // asks for: they must not change the section read before.
  sections_.push_back({"", {}});
  // An index rather than an iterator or reference, because adding a section may move the vector's
  // storage.
  std::size_t courante = 0;
  const auto endommagee = [&](std::size_t numero, const std::string& pourquoi) {
    lignesEndommagees_.push_back(nom + " line " + std::to_string(numero) + ": " + pourquoi);
  };

  for (std::size_t numero = 1; !reste.empty(); ++numero) {
    const auto finLigne = reste.find('\n');
    const std::string ligne = Rogne(reste.substr(0, finLigne));
    // The last line may lack a line feed; the rest is then emptied, which ends the loop.
    reste.remove_prefix(finLigne == std::string_view::npos ? reste.size() : finLigne + 1);

    if (ligne.empty() || ligne[0] == ';' || ligne[0] == '#') continue;
    if (AUnCaractereDeControle(ligne)) {
      endommagee(numero, "control character");
      continue;
    }
    if (ligne[0] == '[') {
      const auto fermeture = ligne.find(']');
      const std::string section =
          fermeture == std::string::npos ? std::string() : Rogne(ligne.substr(1, fermeture - 1));
      if (section.empty()) {
        endommagee(numero, fermeture == std::string::npos ? "unmatched '['" : "empty section name");
        courante = 0;
        continue;
      }
      // The search starts after the nameless section. When nothing matches, the end position
      // equals the old size: with 3 sections stored, index 3 is computed first and then belongs to
      // the one appended.
      const auto existante = std::find_if(sections_.begin() + 1, sections_.end(), [&](const Section& s) {
        return boost::iequals(s.nom, section);
      });
      courante = static_cast<std::size_t>(existante - sections_.begin());
      if (existante == sections_.end()) sections_.push_back({section, {}});
      continue;
    }
    // The first '=' separates, so "a=b=c" gives key "a" and value "b=c".
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) {
      endommagee(numero, "no '=' in the line");
      continue;
    }
    const std::string cle = Rogne(ligne.substr(0, egal));
    if (cle.empty()) {
      endommagee(numero, "no key before '='");
      continue;
    }
    auto& cles = sections_[courante].cles;
    std::string valeur = Rogne(ligne.substr(egal + 1));
    if (const auto ancienne = Trouver(cles, cle); ancienne != cles.end()) {
      ancienne->second = std::move(valeur);
    } else {
      cles.emplace_back(cle, std::move(valeur));
    }
  }
}

std::optional<std::string> FichierIni::Texte(const std::string& section,
                                             const std::string& cle) const {
  if (section.empty()) return std::nullopt;
  const auto s = std::find_if(sections_.begin(), sections_.end(),
                              [&](const Section& e) { return boost::iequals(e.nom, section); });
  if (s == sections_.end()) return std::nullopt;
  const auto v = Trouver(s->cles, cle);
  if (v == s->cles.end()) return std::nullopt;
  return boost::algorithm::trim_copy(v->second);
}

std::string FichierIni::Texte(const std::string& section, const std::string& cle,
                              const std::string& defaut) const {
  return Texte(section, cle).value_or(defaut);
}

long long FichierIni::Entier(const std::string& section, const std::string& cle,
                             long long defaut) const {
  const auto texte = Texte(section, cle);
  // An empty value counts as missing here, while the text lookups return it as it is.
  if (!texte || texte->empty()) return defaut;
  long long valeur = 0;
  const char* debut = texte->data();
  const char* fin = debut + texte->size();
  // from_chars takes a leading '-' but not a '+'.
  if (*debut == '+') ++debut;
  const auto [ptr, ec] = std::from_chars(debut, fin, valeur);
  // The whole text must be a number in range: "12 ; x" gives the default, not 12.
  if (ec != std::errc() || ptr != fin) return defaut;
  return valeur;
}

}  // namespace valdrix
