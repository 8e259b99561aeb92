#pragma once
// The pieces every answer of the front is made of: the headers each answer carries, the cache
// headers of static files, the not-found page and the front's own JSON answers.

#include "http/http_message.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace valdrix {

constexpr const char* NOM_SERVEUR_HTTP = "Zeriruzor O11";
constexpr const char* PAGE_NON_TROUVEE = "Page non trouvée.";

// A fresh answer: status 200, JSON in UTF-8 and the cross-origin headers every answer carries.
TReponseHttp ReponseInitiale(unsigned version = 11);

// Content type; text types are declared UTF-8 since that is what the server sends.
void DefinirType(TReponseHttp& reponse, std::string_view type);

// Static files: "Last-Modified" when their content last changed (seconds since 1970), "Expires"
// a year ahead and "Cache-Control: public, max-age=86400".
void EnTetesCache(TReponseHttp& reponse, std::int64_t derniereModification);

// The "Date" of an answer sent now and the "Expires" of a static file sent now, remade only when
// the second changes: every answer carries them.
struct DatesEnvoi {
  std::string sDate;
  std::string sExpiration;
};
const DatesEnvoi& DatesMaintenant();

// `modele`'s status and headers made once into an answer with `corps` for body (see ReponseFixe).
ReponseFixe Figer(const TReponseHttp& modele, std::string_view corps);

// 404, "text/plain", "Page non trouvée.".
void PageNonTrouvee(TReponseHttp& reponse);

// Status 200 and the envelope {"idSession":..,"idErreur":..,"type":..} as body.
void ReponseFront(TReponseHttp& reponse, std::string_view idSession, int idErreur, int type = 0);

// A text that goes into a header as it is: bytes that could end or corrupt the header line are
// percent-encoded.
std::string PourEnTete(std::string_view texte);

}  // namespace valdrix
