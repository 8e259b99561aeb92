#pragma once
// The rules of the kiosk's coach messages, apart from the session: the lists of numbers the
// browser sends, how many messages a conversation shows, the longest message kept, and how
// coaches and messages read in JSON.

#include "kiosk/kiosk_messages_data.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace valdrix {

// The longest message a member may send (bytes of UTF-8): what the database keeps.
constexpr std::size_t MESSAGE_COACH_LONGUEUR_MAX = 4000;

// "12, 13, x": the elements that read as whole numbers, in their order; blanks are dropped.
std::vector<std::int64_t> ListeIdentifiants(std::string_view texte);

// The number of messages shown: 10 when none or fewer than one is asked, at most 100.
int NombreMessagesAffiches(std::int64_t iDemande);

nlohmann::ordered_json CoachJSON(const TEnr_Coach& coach, const std::string& sPhoto);
nlohmann::ordered_json MessageBorneJSON(const TEnr_MessageBorne& message);
nlohmann::ordered_json MessageCoachJSON(const TEnr_MessageCoach& message);

}  // namespace valdrix
