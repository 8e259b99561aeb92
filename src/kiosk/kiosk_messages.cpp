/*
 * Turns what the browser sends into checked numbers, and coach and message records into the JSON
 * it receives. The functions keep no state and never touch the database.
 */
#include "kiosk/kiosk_messages.hpp"

#include "base/json_helpers.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"

#include <algorithm>
#include <cctype>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

constexpr int MESSAGES_PAR_DEFAUT = 10;
// A conversation page holds no more: the count is the browser's to choose, the load is not.
constexpr int MESSAGES_MAX = 100;

ordered_json DateHeureJSON(DateHeure date) {
  if (date.EstVide()) return nullptr;
  return TexteDate(date) + " " + TexteHeure(date);
}

}  // namespace

// Blanks go first, even inside a number, so "1 2" reads as 12. For "12, 13, x" the pieces of
// "12,13,x" start at 0, 3 and 6; the last is skipped and `debut` becomes 8, past the size of 7,
// which ends the loop. Duplicates are kept.
std::vector<std::int64_t> ListeIdentifiants(std::string_view texte) {
  std::string sansBlancs;
  for (const char c : texte) {
    if (!std::isspace(static_cast<unsigned char>(c))) sansBlancs += c;
  }
  std::vector<std::int64_t> ids;
  std::size_t debut = 0;
  while (debut <= sansBlancs.size()) {
    const std::size_t fin = std::min(sansBlancs.find(',', debut), sansBlancs.size());
    if (const auto id = LireEntier(std::string_view(sansBlancs).substr(debut, fin - debut))) ids.push_back(*id);
    debut = fin + 1;
  }
  return ids;
}

int NombreMessagesAffiches(std::int64_t iDemande) {
  if (iDemande < 1) return MESSAGES_PAR_DEFAUT;
  // Capped in 64 bits before narrowing, so a huge request gives 100 rather than an overflowed int.
  return static_cast<int>(std::min<std::int64_t>(iDemande, MESSAGES_MAX));
}

ordered_json CoachJSON(const TEnr_Coach& coach, const std::string& sPhoto) {
  return ordered_json{{"id", coach.ID}, {"nom", coach.sNom}, {"prenom", coach.sPrenom}, {"photo", sPhoto}};
}

ordered_json MessageBorneJSON(const TEnr_MessageBorne& message) {
  return ordered_json{{"id", message.ID}, {"libelle", message.sLibelle}, {"defaut", message.bDefaut}};
}

// The direction is seen from the member: a non-zero sender gives "envoi", 0 gives "reception". An
// unread message has a null "dateLecture".
ordered_json MessageCoachJSON(const TEnr_MessageCoach& m) {
  return ordered_json{{"id", m.ID},
                      {"message", ValeurTexteJSON(m.sMessage)},
                      {"dateLecture", DateHeureJSON(m.lecture)},
                      {"dateCreation", DateHeureJSON(m.creation)},
                      {"type", m.idExpediteur != 0 ? "envoi" : "reception"},
                      {"idEmploye", m.idEmploye}};
}

}  // namespace valdrix
