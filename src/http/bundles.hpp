#pragma once
// The senders of the five browser applications: a bundle file by its path inside the
// application, the redirect to its start page, the "config.js" template filled for the asking
// browser, deflate for the browsers that take it, and the cache headers.

#include "http/bundle_data.hpp"
#include "http/http_message.hpp"

#include <string>
#include <string_view>

namespace valdrix {

class SessionsCookies;
class TListesSessions;

// The bundle entry whose path equals `chemin` ignoring case (the first one); null when none.
const EntreeBundle* TrouverEntreeBundle(Application application, std::string_view chemin);

// Deflate by the "User-Agent": never for Edge, else for Safari, Firefox and Chrome.
bool CompresserPour(std::string_view userAgent);
// The zlib stream of `contenu` (HTTP's "deflate").
std::string Deflater(std::string_view contenu);

// The server's address as a browser at `adresseClient` reaches it: internal for a local
// client, external otherwise.
std::string AdresseServeurPour(std::string_view adresseClient);

// The "config.js" template with its keys replaced for this application and browser.
std::string RemplirConfigJs(std::string_view modele, Application application, bool cordova,
                            std::string_view adresseClient);

// `reste` is the request path after the application's prefix. True when the request is
// answered; false lets the front go on with its other steps.
bool EnvoyerFichierBorne(std::string_view reste, bool cordova, const TRequeteHttp& requete,
                         TReponseHttp& reponse, TListesSessions& sessions);
bool EnvoyerFichierBorneAcces(std::string_view reste, bool cordova, const TRequeteHttp& requete,
                              TReponseHttp& reponse);
bool EnvoyerFichierServeurWEB(std::string_view reste, bool cordova, const TRequeteHttp& requete,
                              TReponseHttp& reponse, SessionsCookies& cookies);
bool EnvoyerFichierPlanningTV(std::string_view reste, bool cordova, const TRequeteHttp& requete,
                              TReponseHttp& reponse);
bool EnvoyerFichierAbonnement(std::string_view reste, bool cordova, const TRequeteHttp& requete,
                              TReponseHttp& reponse);

}  // namespace valdrix
