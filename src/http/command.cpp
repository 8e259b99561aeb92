/*
 * Reads the members of a JSON command and the two that route it, "type" and "idSession". The
 * readers of ParametresCommande go through Present, so null counts as absent, and mostly through
 * Texte, so a number and its text read alike. TCommandeRecue reads both routing members once, in
 * its constructor, and keeps a reference to the JSON.
 */
#include "http/command.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/value_helpers.hpp"
#include "http/http_message.hpp"

#include <cmath>
#include <limits>

namespace valdrix {

using nlohmann::ordered_json;

ParametreIllisible::ParametreIllisible(const std::string& cle)
    : std::runtime_error("paramètre illisible: " + cle) {}

bool ParametresCommande::Present(const std::string& cle) const {
  if (!json_.is_object()) return false;
  const auto it = json_.find(cle);
  return it != json_.end() && !it->is_null();
}

std::optional<std::string> ParametresCommande::Texte(const std::string& cle, bool bRogner) const {
  if (!Present(cle)) return std::nullopt;
  const auto& valeur = json_.at(cle);
  if (valeur.is_object() || valeur.is_array()) throw ParametreIllisible(cle);
  // A value that is not a string is read as its JSON text: 12 gives "12" and true gives "true".
  std::string texte = valeur.is_string() ? valeur.get<std::string>() : EcrireJSON(valeur);
  if (bRogner) texte = std::string(Rogner(texte));
  return texte;
}

std::string ParametresCommande::TexteOuVide(const std::string& cle, bool bRogner) const {
  return Texte(cle, bRogner).value_or(std::string());
}

std::int64_t ParametresCommande::Entier(const std::string& cle, std::int64_t defaut) const {
  try {
    const auto texte = Texte(cle);
    if (!texte) return defaut;
    return LireEntier(*texte).value_or(defaut);
  } catch (const ParametreIllisible&) {
    // An object or array gives the default here, where EntierStrict lets the exception out.
    return defaut;
  }
}

std::optional<std::int64_t> ParametresCommande::EntierStrict(const std::string& cle) const {
  if (Present(cle)) {
    const auto& valeur = json_.at(cle);
    if (valeur.is_number_float()) {
      const double d = valeur.get<double>();
      // 5.0 gives 5, while 5.5 is refused. The bound stays under the largest 64-bit integer, about
      // 9.22e18, because converting a double beyond it is undefined.
      if (std::trunc(d) == d && std::abs(d) < 9.0e18) return static_cast<std::int64_t>(d);
      throw ParametreIllisible(cle);
    }
  }
  const auto texte = Texte(cle);
  if (!texte) return std::nullopt;
  const auto valeur = LireEntier(*texte);
  if (!valeur) throw ParametreIllisible(cle);
  return valeur;
}

int LireTypeCommande(const ordered_json& json) {
  if (!json.is_object() || !json.contains("type")) return 0;
  std::optional<std::int64_t> type;
  try {
    type = ParametresCommande(json).EntierStrict("type");
  } catch (const ParametreIllisible&) {
    return -1;
  }
  // A null "type" is there but says nothing: no command can be read from it.
  if (!type || *type < std::numeric_limits<int>::min() || *type > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(*type);
}

std::string LireIdSessionCommande(const ordered_json& json) {
  if (!json.is_object() || !json.contains("idSession")) return {};
  const auto& valeur = json.at("idSession");
  return Majuscules(Rogner(valeur.is_string() ? valeur.get<std::string>() : EcrireJSON(valeur)));
}

void JournaliserEchecCommande(const std::string& routine, int code, const std::string& message) {
  EcrireFichierLog(routine + " (" + std::to_string(code) + "): " + message);
}

void JournaliserTypeIllisible(const std::string& routine, const TCommandeRecue& commande) {
  // Never the command itself: it may carry a personal code.
  EcrireFichierLog(routine + " (JSON): " + std::string(commande.ProblemeType()));
}

// 15 becomes 20015 and 20015 stays as it is. The markers move too: 0 gives 20000 and -1 gives
// 19999, so test TypeRecu for them.
int TypeRouteCommande(int typeRecu) { return typeRecu < 20000 ? typeRecu + 20000 : typeRecu; }

// Members are initialised in the order the class declares them: typeRecu_ must stay before type_,
// which is computed from it.
TCommandeRecue::TCommandeRecue(const ordered_json& json)
    : parametres_(json),
      typeRecu_(LireTypeCommande(json)),
      type_(TypeRouteCommande(typeRecu_)),
      idSession_(LireIdSessionCommande(json)) {}

std::string_view TCommandeRecue::ProblemeType() const {
  if (typeRecu_ == -1) return "type illisible";
  // 0 may also be a "type" really sent as 0, so the member itself is looked for.
  if (typeRecu_ == 0 && !Json().contains("type")) return "type absent";
  return {};
}

}  // namespace valdrix
