#pragma once
// The messages the push channels send: the answer envelope ("idSession", "idErreur" 0, "type")
// followed by the payload members in their fixed order. The planning TV's change messages carry
// "type" twice (the command code, then the change kind, which is what the television reads), so
// a message is written member by member instead of as one JSON object; every key and value is
// still written by the JSON library.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valdrix {

// Members in the order they are sent; a key may appear twice.
using MembresMessage = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

// The members of a JSON object, in its order.
MembresMessage MembresDe(const nlohmann::ordered_json& objet);

// {"idSession":..,"idErreur":0,"type":..,<membres>}.
std::string MessagePoussee(std::string_view idSession, int type, const MembresMessage& membres);

// Pushed codes.
constexpr int POUSSEE_CARTE_BORNE = 30070;
constexpr int POUSSEE_CARTE_ACCES = 50005;
constexpr int POUSSEE_DEMONSTRATION_ACCES = 59999;
constexpr int POUSSEE_CHANGEMENT_PLANNING = 60004;
constexpr int POUSSEE_TEST_PLANNING = 69999;

// Instant planning: "accessAuthorized" false alone when `client` is absent, else true followed
// by the client's members ("id", "nom", "prenom", "admin", "actives", "disponibles").
MembresMessage MembresAcces(const std::optional<nlohmann::ordered_json>& client);

// A reservation change for the planning TV. `iType` is the change kind (1 added, 0 cancelled).
struct TEnr_ChangementPlanning {
  nlohmann::ordered_json idUser;
  nlohmann::ordered_json photo;  // quoted path or null
  nlohmann::ordered_json idPlanning;
  nlohmann::ordered_json idTask;
  nlohmann::ordered_json places;
  int iType = 1;
  std::optional<nlohmann::ordered_json> name;  // absent from the test's cancellations
  nlohmann::ordered_json activity;
  nlohmann::ordered_json startHour;  // "hh:nn:ss"
  nlohmann::ordered_json date;       // "dd-mm-yyyy"
};

// The change's members in the order of `type`: 60004 (a queued change) puts "name" after
// "type"; 69999 (the socket test) puts it after "photo".
MembresMessage MembresChangementPlanning(const TEnr_ChangementPlanning& changement, int type);

}  // namespace valdrix
