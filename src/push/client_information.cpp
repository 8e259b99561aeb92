/*
 * Builds the JSON description of a member; keys keep the order in which they are assigned here.
 */
#include "push/client_information.hpp"

#include "base/json_helpers.hpp"
#include "db/date_texts.hpp"

namespace valdrix {

using nlohmann::ordered_json;

ordered_json MembresClient(const TEnr_InformationClient& client, const ordered_json& photo,
                           bool avecDateNaissance) {
  ordered_json m = ordered_json::object();
  m["id"] = client.ID;
  m["nom"] = ValeurTexteJSON(client.Nom);
  m["prenom"] = ValeurTexteJSON(client.Prenom);
  m["admin"] = client.Employe;
  m["photo"] = photo;
  m["taille"] = client.Taille;
  m["sexe"] = client.Sexe;
  if (avecDateNaissance) {
    // An empty birth date gives a null value with the key present; the key is missing only when
    // the caller did not ask for it.
    m["dateNaissance"] = client.DateNaissance.EstVide() ? ordered_json(nullptr)
                                                        : ordered_json(TexteDate(client.DateNaissance));
  }
  m["age"] = client.Age;
  return m;
}

}  // namespace valdrix
