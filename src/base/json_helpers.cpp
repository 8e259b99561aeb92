/*
 * Builds answers as ordered JSON objects and turns them into text through one writer, so escaping
 * and the treatment of bad UTF-8 are the same for whole answers and single texts. Payloads travel
 * as member lists without braces: one function strips the braces, another puts them back and
 * parses, and the answer builder merges the parsed members into the envelope.
 */
#include "base/json_helpers.hpp"

#include "base/log.hpp"

namespace valdrix {

using nlohmann::ordered_json;

std::string_view Rogner(std::string_view texte) {
  // The unsigned cast keeps UTF-8 bytes, which may be negative as char, from being trimmed as
  // blanks.
  auto blanc = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

ordered_json EnveloppeJSON(std::string_view idSession, int idErreur, int type) {
  ordered_json r = ordered_json::object();
  r["idSession"] = std::string(idSession);
  r["idErreur"] = idErreur;
  r["type"] = type;
  return r;
}

std::string EcrireJSON(const ordered_json& valeur) {
  return valeur.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string ReponseJSON(std::string_view idSession, std::string_view extra, int idErreur, int type) {
  ordered_json r = EnveloppeJSON(idSession, idErreur, type);
  const auto membres = ObjetDepuisMembres(extra);
  if (!membres) {
    EcrireFichierLog("ReponseJSON: payload is not a valid member list (type " + std::to_string(type) +
                     "): " + std::string(extra.substr(0, 200)));
    return EcrireJSON(EnveloppeJSON(idSession, 117, type));
  }
  // A payload member named like an envelope member replaces its value but keeps its place.
  for (const auto& [cle, valeur] : membres->items()) r[cle] = valeur;
  return EcrireJSON(r);
}

std::string MembresJSON(const ordered_json& objet) {
  if (!objet.is_object() || objet.empty()) return {};
  const std::string texte = EcrireJSON(objet);
  // Compact output has nothing outside the braces: {"a":1} is 7 characters, and the 5 from index 1
  // are "a":1.
  return texte.substr(1, texte.size() - 2);
}

std::optional<ordered_json> ObjetDepuisMembres(std::string_view membres) {
  if (Rogner(membres).empty()) return ordered_json::object();
  ordered_json objet = ordered_json::parse("{" + std::string(membres) + "}", nullptr, /*allow_exceptions=*/false);
  if (objet.is_discarded()) return std::nullopt;
  return objet;
}

ordered_json ValeurTexteJSON(std::string_view texte, bool bSautLigne) {
  // Tested before trimming, so a text of blanks alone gives an empty string, not null.
  if (texte.empty()) return nullptr;
  const std::string_view rogne = Rogner(texte);
  std::string s;
  s.reserve(rogne.size());
  for (const char c : rogne) {
    if (c == '\t' || c == '\r') continue;
    if (c == '\n') {
      if (bSautLigne) s += "<br/>";
      continue;
    }
    s += c;
  }
  return s;
}

std::string TexteJSON(std::string_view texte, bool bSautLigne) {
  return EcrireJSON(ValeurTexteJSON(texte, bSautLigne));
}

std::string SupprimerVirgule(std::string_view texte) {
  std::string_view s = Rogner(texte);
  if (!s.empty() && s.back() == ',') s.remove_suffix(1);
  return std::string(s);
}

ordered_json MontantJSON(Montant montant) {
  // A double holding 12 would be written 12.0, so whole amounts go out as integers.
  if (montant.PartieDecimale() == 0) return montant.PartieEntiere();
  // Four decimals at most and far fewer than 15 significant digits for any real amount, so the
  // shortest form of the double is exactly the decimal amount.
  return montant.EnDouble();
}

}  // namespace valdrix
