/*
 * Reads the members of a command's JSON object as text or integers. A missing member, a null and a
 * command that is not an object all count as absent, and the other readers build on Texte.
 */
#include "webspace/web_params.hpp"

#include "base/json_helpers.hpp"
#include "db/row_reader.hpp"

namespace valdrix {

ParametreIllisible::ParametreIllisible(const std::string& cle)
    : std::runtime_error("paramètre illisible: " + cle) {}

bool ParametresWeb::Present(const std::string& cle) const {
  if (!json_.is_object()) return false;
  const auto it = json_.find(cle);
  return it != json_.end() && !it->is_null();
}

std::optional<std::string> ParametresWeb::Texte(const std::string& cle, bool bRogner) const {
  if (!Present(cle)) return std::nullopt;
  const auto& valeur = json_.at(cle);
  if (valeur.is_object() || valeur.is_array()) throw ParametreIllisible(cle);
  // A number or boolean is taken as its JSON text, so true and "true" read alike.
  std::string texte = valeur.is_string() ? valeur.get<std::string>() : EcrireJSON(valeur);
  if (bRogner) texte = std::string(Rogner(texte));
  return texte;
}

std::string ParametresWeb::TexteOuVide(const std::string& cle, bool bRogner) const {
  return Texte(cle, bRogner).value_or(std::string());
}

// An absent, nested or non-numeric value gives the default here, while EntierStrict throws for the
// last two.
std::int64_t ParametresWeb::Entier(const std::string& cle, std::int64_t defaut) const {
  try {
    const auto texte = Texte(cle);
    if (!texte) return defaut;
    return LireEntier(*texte).value_or(defaut);
  } catch (const ParametreIllisible&) {
    return defaut;
  }
}

std::optional<std::int64_t> ParametresWeb::EntierStrict(const std::string& cle) const {
  const auto texte = Texte(cle);
  if (!texte) return std::nullopt;
  const auto valeur = LireEntier(*texte);
  if (!valeur) throw ParametreIllisible(cle);
  return valeur;
}

}  // namespace valdrix
