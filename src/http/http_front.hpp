#pragma once
// The HTTP front: what a request is answered with. The applications' routes and bundle files,
// working-folder files by path, and JSON commands routed by their "type" to the session of the
// asking browser, each as the applications' descriptors say. Request in, answer out: the network
// side lives in http_server.

#include "http/command.hpp"
#include "http/http_message.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace valdrix {

class ISessionApplication;
class SessionsCookies;
class SessionTenue;
class TListesSessions;

struct ContexteFront {
  TListesSessions& sessions;
  SessionsCookies& cookies;
};

// A command waiting for its session's turn. The command reads the JSON it holds.
struct CommandeEnAttente {
  explicit CommandeEnAttente(nlohmann::ordered_json j);
  CommandeEnAttente(const CommandeEnAttente&) = delete;
  CommandeEnAttente& operator=(const CommandeEnAttente&) = delete;

  const nlohmann::ordered_json json;
  const TCommandeRecue commande;
  std::shared_ptr<SessionTenue> session;
};

// What the workers make of a request: its answer, or (`commande` set) the command that fills
// the answer in its session's turn.
struct Traitement {
  TReponseHttp reponse;
  std::unique_ptr<CommandeEnAttente> commande;
};

// The answer the network threads give at once, without a worker: bundle files and
// working-folder files, which are in memory or small. None: the request goes to the workers.
// Needs a prepared request.
std::optional<TReponseHttp> RepondreSurReseau(const TRequeteHttp& requete, ContexteFront& contexte);

// On a worker: every method, GET, POST and HEAD as commands, any other with the front's 119.
// HEAD answers carry the GET body; the network side sends only its length.
Traitement PreparerTraitement(const TRequeteHttp& requete, ContexteFront& contexte);
// In the session's turn, under its lock: runs the waiting command into `traitement.reponse`.
void ExecuterTour(ISessionApplication& objet, const TRequeteHttp& requete, Traitement& traitement);

// Both steps at once, in the calling thread.
TReponseHttp TraiterCommande(const TRequeteHttp& requete, ContexteFront& contexte);

// The JSON command of a request: its JSON body, an "a=b&c=d" body, or the form fields of a
// "/JSON" path; nullopt when it has none.
std::optional<nlohmann::ordered_json> ExtraireCommandeJSON(const TRequeteHttp& requete);

}  // namespace valdrix
