#pragma once
// The HTTP front: what a request is answered with. Bundle files, working-folder files and
// documents by path; JSON commands routed by their "type" to the application session of the
// asking browser. Request in, answer out: the network side lives in http_server.

#include "http/http_message.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace valdrix {

class SessionsCookies;
class TListesSessions;

struct ContexteFront {
  TListesSessions& sessions;
  SessionsCookies& cookies;
};

// Answers every method: GET, POST and HEAD as commands, any other with the front's 119.
// HEAD answers carry the GET body; the network side sends only its length.
TReponseHttp TraiterCommande(const TRequeteHttp& requete, ContexteFront& contexte);

// The JSON command of a request: its JSON body, an "a=b&c=d" body, or the form fields of a
// "/JSON" path; nullopt when it has none.
std::optional<nlohmann::ordered_json> ExtraireCommandeJSON(const TRequeteHttp& requete);

// The command's "type" member as a whole number: 0 when absent, -1 when not a number.
int TypeCommande(const nlohmann::ordered_json& commande);
// The command's "idSession" member, trimmed and upper-cased; "" when absent.
std::string IdSessionCommande(const nlohmann::ordered_json& commande);

}  // namespace valdrix
