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

// Every bundle file's answers (plain, deflated, 304) made now rather than at the first request,
// which would otherwise wait for all of them. Later calls do nothing.
void PreparerBundles();

// The bundle entry whose path equals `chemin` ignoring case (the first one); null when none.
const EntreeBundle* TrouverEntreeBundle(Application application, std::string_view chemin);

// Deflate by the "User-Agent": never for Edge, else for Safari, Firefox and Chrome.
bool CompresserPour(std::string_view userAgent);
// The zlib stream of `contenu` (HTTP's "deflate").
std::string Deflater(std::string_view contenu);

// The server as a browser reaches it: a host and a port ("" when the browser's own default).
struct AdresseServeur {
  std::string sHote;
  std::string sPort;

  // "host:port", or "host" without a port.
  std::string HotePort() const { return sPort.empty() ? sHote : sHote + ":" + sPort; }
};

// The server's address for a browser at `adresseClient`: the internal address and the server's
// port for a local client, the external one otherwise; when that one is not known, the host the
// browser asked for (`hoteDemande`, its "Host" header), so that it is never sent to an empty host.
AdresseServeur AdresseServeurPour(std::string_view adresseClient, std::string_view hoteDemande = {});

// The "config.js" template with its keys replaced for this application and browser.
std::string RemplirConfigJs(std::string_view modele, Application application, bool cordova,
                            std::string_view adresseClient, std::string_view hoteDemande = {});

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
