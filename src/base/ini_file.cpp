#include "base/ini_file.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/ini_parser.hpp>

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace valdrix {
namespace {

const boost::property_tree::ptree* Enfant(const boost::property_tree::ptree& parent,
                                          const std::string& nom) {
  for (const auto& [cle, valeur] : parent) {
    if (boost::iequals(cle, nom)) return &valeur;
  }
  return nullptr;
}

}  // namespace

FichierIni::FichierIni(const std::filesystem::path& fichier) {
  std::ifstream entree(fichier, std::ios::binary);
  if (!entree) throw std::runtime_error("cannot open " + fichier.string());
  try {
    boost::property_tree::ini_parser::read_ini(entree, arbre_);
  } catch (const boost::property_tree::ini_parser_error& e) {
    throw std::runtime_error(fichier.filename().string() + " line " + std::to_string(e.line()) +
                             ": " + e.message());
  }
}

std::optional<std::string> FichierIni::Texte(const std::string& section,
                                             const std::string& cle) const {
  const auto* s = Enfant(arbre_, section);
  if (!s) return std::nullopt;
  const auto* v = Enfant(*s, cle);
  if (!v) return std::nullopt;
  return boost::algorithm::trim_copy(v->data());
}

std::string FichierIni::Texte(const std::string& section, const std::string& cle,
                              const std::string& defaut) const {
  return Texte(section, cle).value_or(defaut);
}

long long FichierIni::Entier(const std::string& section, const std::string& cle,
                             long long defaut) const {
  const auto texte = Texte(section, cle);
  if (!texte || texte->empty()) return defaut;
  long long valeur = 0;
  const char* debut = texte->data();
  const char* fin = debut + texte->size();
  if (*debut == '+') ++debut;
  const auto [ptr, ec] = std::from_chars(debut, fin, valeur);
  if (ec != std::errc() || ptr != fin) return defaut;
  return valeur;
}

}  // namespace valdrix
