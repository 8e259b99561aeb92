#pragma once
// The sender of the browser applications' bundles: a bundle file by its path inside the
// application, the redirect to its start page, the "config.js" template filled for the asking
// browser, deflate for the browsers that take it, and the cache headers, each as the
// application's descriptor says.

#include "http/application_descriptor.hpp"
#include "http/bundle_data.hpp"
#include "http/http_message.hpp"

#include <string>
#include <string_view>

namespace valdrix {

class SessionsCookies;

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

enum class ResultatEnvoi {
  Envoye,  // answered
  Absent,  // the bundle has no such file: the application's own routes may answer
  Erreur,  // logged as "<sender name>: <message>"; the answer is reset
};

// `reste` is the request path after the application's prefix.
ResultatEnvoi EnvoyerFichierBundle(const DescripteurApplication& d, std::string_view reste, bool cordova,
                                   const TRequeteHttp& requete, TReponseHttp& reponse,
                                   SessionsCookies& cookies);

}  // namespace valdrix
