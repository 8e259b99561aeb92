#pragma once
// The shapes of route an application adds to its descriptor, with what is common to them done
// here: the application says what one of its sessions does with the request.

#include "http/application_descriptor.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

class SessionTenue;

// A notification of a peer server (the payment gateway calling back): logged as "<nom>:
// traitement en cours", "<nom> URL: <path>" and "<nom> Params: <parameters>", answered 200
// "text/plain" with no body, handed once to `traiter` with the text as received (the query of a
// GET, the body of a POST, still encoded, since a signature covers it as sent) and the
// application's sessions, then "<nom>: Ok" or "<nom>: Erreur" logged. Tried before anything else
// when the path contains `marque`.
RouteApplication RouteNotification(
    std::string marque, std::string nom,
    std::function<bool(const std::string& texte, ListeSessions& sessions)> traiter);

// A document of one session by path: every "/<marque>_" is removed from the path, the number
// before the first "_" of what remains names the session's slot, and that session answers.
// Tried after the working-folder files when the path contains `marque`.
RouteApplication RouteDocument(
    std::string marque,
    std::function<void(SessionTenue& session, const std::string& document, const TRequeteHttp& requete,
                       TReponseHttp& reponse)> servir);

// Pictures of the working folders and the application's videos under its own prefix, for the
// browser's session (made when it has none): pictures by their cleaned path, videos (".MP4",
// ".AVI") by the path the session gives for the file; 404 "Page non trouvée." when the file is
// missing. `cheminVideo` returns "" for an unknown video.
RouteApplication RouteFichiersEtVideos(
    std::function<std::string(SessionTenue& session, std::string_view fichier)> cheminVideo);

}  // namespace valdrix
