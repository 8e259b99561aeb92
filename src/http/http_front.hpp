#pragma once
// The HTTP front: what a request is answered with. The applications' routes and bundle files,
// working-folder files by path, and JSON commands routed by their "type" to the session of the
// asking browser, each as the applications' descriptors say. Request in, answer out: the network
// side lives in http_server.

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

}  // namespace valdrix
