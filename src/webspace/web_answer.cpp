/*
 * Builds the JSON text of an answer: the fixed envelope first, then the payload's members, in
 * insertion order.
 */
#include "webspace/web_answer.hpp"

#include "base/json_helpers.hpp"

namespace valdrix {

std::string ConstruireReponse(std::string_view idSession, std::int64_t idClient, int idErreur,
                              int type, const nlohmann::ordered_json& charge) {
  nlohmann::ordered_json r = nlohmann::ordered_json::object();
  r["status"] = idErreur == NO_ERROR ? "ok" : "ko";
  r["idErreur"] = idErreur;
  r["idSite"] = nullptr;
  r["idSession"] = idSession;
  r["idClient"] = idClient;
  r["type"] = type;
  // A payload that is null, an array or a plain value adds nothing, and the envelope goes out
  // alone.
  if (charge.is_object()) {
    for (const auto& [cle, valeur] : charge.items()) {
      // The envelope's own members keep their place and value.
      if (!r.contains(cle)) r[cle] = valeur;
    }
  }
  return EcrireJSON(r);
}

}  // namespace valdrix
