/*
 * Turns the basket and payment members of a command into typed lines, and paid lines into a text
 * that can be read back later. Membre finds the member, Elements reaches the array inside it, and
 * each object of the array becomes one line while other elements are skipped. A member without the
 * expected shape gives an empty list, not an error. TexteLignesPayees and LireLignesPayees form a
 * separate pair that must agree on the member names.
 */
#include "webspace/web_basket.hpp"

#include "base/value_helpers.hpp"

#include <algorithm>
#include <climits>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// The array `nom` of `valeur`, as the form asks: the array itself, or inside an object written
// as a JSON text. Null when it is not there.
const ordered_json* Elements(const ordered_json& valeur, const char* nom, FormeVentes forme, ordered_json& lu) {
  if (forme == FormeVentes::Tableau) return valeur.is_array() ? &valeur : nullptr;
  if (!valeur.is_string()) return nullptr;
  // The parsed document goes into the caller's lu, because the pointer returned below points
  // inside it.
  lu = ordered_json::parse(valeur.get<std::string>(), nullptr, /*allow_exceptions=*/false);
  if (lu.is_discarded() || !lu.is_object()) return nullptr;
  const auto it = lu.find(nom);
  return it != lu.end() && it->is_array() ? &*it : nullptr;
}

const ordered_json* Membre(const ParametresWeb& p, const std::string& cle) {
  const ordered_json& json = p.Json();
  if (!json.is_object()) return nullptr;
  const auto it = json.find(cle);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

Montant LirePrixJSON(const ordered_json& valeur) {
  // Marks a price that was sent but cannot be read, so that it stays distinct from a real zero.
  constexpr Montant ILLISIBLE = Montant::DepuisUnites(-1);
  if (valeur.is_number()) return Montant::DepuisDouble(valeur.get<double>()).value_or(ILLISIBLE);
  if (!valeur.is_string()) return ILLISIBLE;
  const std::string texte = valeur.get<std::string>();
  const Montant m = TexteVersMontant(texte);
  // TexteVersMontant answers 0 for what it cannot read: only a written zero is a zero.
  const bool zeroEcrit = texte.find('0') != std::string::npos && texte.find_first_not_of(" 0.,-") == std::string::npos;
  // "0,00" holds a 0 and nothing outside the allowed characters, so it stays zero; "abc" also
  // converts to zero but has no written 0, and gives -1.
  return m.EstNul() && !zeroEcrit ? ILLISIBLE : m;
}

std::vector<TEnr_FichierJSON_Vente> LireVentesJSON(const ParametresWeb& p, const std::string& cle,
                                                   FormeVentes forme) {
  std::vector<TEnr_FichierJSON_Vente> lignes;
  const ordered_json* valeur = Membre(p, cle);
  if (!valeur) return lignes;
  // Must outlive the loop, since elements may point into it.
  ordered_json lu;
  const ordered_json* elements = Elements(*valeur, "ventes", forme, lu);
  if (!elements) return lignes;
  for (const ordered_json& e : *elements) {
    if (!e.is_object()) continue;
    const ParametresWeb element(e);
    TEnr_FichierJSON_Vente l;
    l.idArticle = element.EntierStrict("idArticle").value_or(-1);
    const auto tva = element.EntierStrict("idTva");
    l.bTvaLue = tva.has_value();
    l.idTva = tva.value_or(-1);
    // No quantity means 1. The clamp comes before the cast, so 3000000000 becomes 2147483647
    // instead of wrapping; zero and negative values are kept.
    l.iQuantite = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(element.EntierStrict("quantite").value_or(1), INT32_MIN, INT32_MAX));
    // Read for the shop's array alone; in a direct sale's text a token member is ignored and
    // bToken stays false.
    if (forme == FormeVentes::Tableau) l.bToken = element.TexteOuVide("token") == "true";
    if (const auto it = e.find("prixUnitaire"); it != e.end() && !it->is_null()) {
      l.bPrixLu = true;
      l.cPrixUnitaire = LirePrixJSON(*it);
    }
    l.idTarif = element.EntierStrict("idTarif").value_or(-1);
    lignes.push_back(l);
  }
  return lignes;
}

std::vector<TEnr_FichierJSON_Reglement> LireReglementsJSON(const ParametresWeb& p, const std::string& cle) {
  std::vector<TEnr_FichierJSON_Reglement> reglements;
  const ordered_json* valeur = Membre(p, cle);
  if (!valeur) return reglements;
  ordered_json lu;
  const ordered_json* elements = Elements(*valeur, "reglements", FormeVentes::Texte, lu);
  if (!elements) return reglements;
  for (const ordered_json& e : *elements) {
    if (!e.is_object()) continue;
    const ParametresWeb element(e);
    TEnr_FichierJSON_Reglement r;
    r.idMode = element.EntierStrict("idMode").value_or(-1);
    if (const auto it = e.find("montant"); it != e.end() && !it->is_null()) r.cMontant = LirePrixJSON(*it);
    reglements.push_back(r);
  }
  return reglements;
}

std::string TexteLignesPayees(const std::vector<TEnr_FichierJSON_Vente>& lignes) {
  ordered_json tableau = ordered_json::array();
  for (const TEnr_FichierJSON_Vente& l : lignes) {
    // The price and the VAT are not kept, so a line read back has bPrixLu and bTvaLue false.
    tableau.push_back({{"idArticle", l.idArticle}, {"idTarif", l.idTarif}, {"quantite", l.iQuantite}, {"token", l.bToken}});
  }
  return tableau.dump();
}

std::vector<TEnr_FichierJSON_Vente> LireLignesPayees(const std::string& texte) {
  std::vector<TEnr_FichierJSON_Vente> lignes;
  const ordered_json tableau = ordered_json::parse(texte, nullptr, /*allow_exceptions=*/false);
  if (!tableau.is_array()) return lignes;
  for (const ordered_json& e : tableau) {
    if (!e.is_object()) continue;
    TEnr_FichierJSON_Vente l;
    l.idArticle = e.value("idArticle", std::int64_t{-1});
    l.idTarif = e.value("idTarif", std::int64_t{-1});
    // Defaults to 0 and not to the 1 of a fresh basket line, so a stored line without a quantity
    // fails the test below and is dropped.
    l.iQuantite = e.value("quantite", std::int32_t{0});
    l.bToken = e.value("token", false);
    if (l.idArticle > 0 && l.idTarif > 0 && l.iQuantite > 0) lignes.push_back(l);
  }
  return lignes;
}

}  // namespace valdrix
