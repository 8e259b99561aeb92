/*
 * Writes a client record as an ordered JSON object, with its birth date as day-month-year text.
 */
#include "kiosk/client_information.hpp"

#include "host/json_helpers.hpp"

#include <cstdio>

namespace valdrix {

using nlohmann::ordered_json;

std::string DateJourTexte(DateHeure date) {
  if (date.EstVide()) return {};
  const DateDecomposee d = date.Decomposer();
  char texte[16];
  // Zero-padded: 5 March 1990 gives "05-03-1990", ten characters and a terminator in the 16-byte
  // buffer.
  std::snprintf(texte, sizeof texte, "%02d-%02d-%04d", d.jour, d.mois, d.annee);
  return texte;
}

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
  // Two different absences: without the flag the key is left out, while an empty date with the
  // flag gives null.
  if (avecDateNaissance) {
    m["dateNaissance"] = client.DateNaissance.EstVide() ? ordered_json(nullptr)
                                                        : ordered_json(DateJourTexte(client.DateNaissance));
  }
  m["age"] = client.Age;
  return m;
}

}  // namespace valdrix
