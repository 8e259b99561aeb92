/*
 * Builds pushed messages as text from ordered lists of members. MembresAcces and
 * MembresChangementPlanning choose the members and their order, and MessagePoussee appends such a
 * list to the answer envelope.
 */
#include "push/push_messages.hpp"

#include "base/json_helpers.hpp"

namespace valdrix {

using nlohmann::ordered_json;

MembresMessage MembresDe(const ordered_json& objet) {
  MembresMessage membres;
  if (!objet.is_object()) return membres;
  for (const auto& [cle, valeur] : objet.items()) membres.emplace_back(cle, valeur);
  return membres;
}

// The envelope already has members, so each addition starts with a comma: {"type":5} becomes
// {"type":5 and then {"type":5,"places":2}. This relies on the envelope's text ending exactly with
// its brace.
std::string MessagePoussee(std::string_view idSession, int type, const MembresMessage& membres) {
  std::string texte = EcrireJSON(EnveloppeJSON(idSession, 0, type));
  texte.pop_back();  // the envelope's closing brace: the members follow
  for (const auto& [cle, valeur] : membres) {
    texte += ',';
    texte += EcrireJSON(ordered_json(cle));
    texte += ':';
    texte += EcrireJSON(valeur);
  }
  texte += '}';
  return texte;
}

MembresMessage MembresAcces(const std::optional<ordered_json>& client) {
  MembresMessage membres{{"accessAuthorized", client.has_value()}};
  if (client) {
    for (auto& m : MembresDe(*client)) membres.push_back(std::move(m));
  }
  return membres;
}

// An absent name leaves its key out altogether instead of sending null; any type other than the
// socket test takes the later position.
MembresMessage MembresChangementPlanning(const TEnr_ChangementPlanning& c, int type) {
  MembresMessage m;
  m.emplace_back("idUser", c.idUser);
  m.emplace_back("photo", c.photo);
  const bool nomEnTete = type == POUSSEE_TEST_PLANNING;
  if (nomEnTete && c.name) m.emplace_back("name", *c.name);
  m.emplace_back("idPlanning", c.idPlanning);
  m.emplace_back("idTask", c.idTask);
  m.emplace_back("places", c.places);
  m.emplace_back("type", c.iType);
  if (!nomEnTete && c.name) m.emplace_back("name", *c.name);
  m.emplace_back("activity", c.activity);
  m.emplace_back("startHour", c.startHour);
  m.emplace_back("date", c.date);
  return m;
}

}  // namespace valdrix
