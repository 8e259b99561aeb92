#pragma once
// What the instant planning shows of a member: who it is, the member's reservations of the day
// and the classes about to start that the member may book. The same document answers the
// browser's request, follows a card presented at the turnstile and the demonstration log-in.

#include "push/client_information.hpp"

#include <nlohmann/json.hpp>
#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

// The member the turnstile screen is showing.
struct TEnr_InformationAcces {
  // The member's row; absent when the identifier names nobody.
  std::optional<TEnr_InformationClient> client;
  // "id", "nom", "prenom", "admin" (with a member), then "actives" and "disponibles".
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
};

// `InformationClient`: reads the whole document in the caller's transaction. `codeCentre` is the
// first centre's, nullopt when the server knows none. Throws on database errors.
TEnr_InformationAcces InformationClient(soci::session& sql, std::int64_t idClient,
                                               std::optional<std::int32_t> codeCentre);

}  // namespace valdrix
