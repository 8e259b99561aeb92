/*
 * Builds and adjusts the answers sent to clients. An answer starts with common headers and a JSON
 * type, which later helpers override by setting the same fields again. An answer can also be
 * frozen into ready-made header text, leaving out the fields that depend on the sending time.
 * Those dates come from a per-thread cache refreshed when the clock's second changes.
 */
#include "http/http_answers.hpp"

#include "base/json_helpers.hpp"

#include <chrono>
#include <cstdio>

namespace valdrix {

TReponseHttp ReponseInitiale(unsigned version) {
  TReponseHttp r;
  r.message.version(version);
  r.message.result(http::status::ok);
  r.message.set(http::field::server, NOM_SERVEUR_HTTP);
  DefinirType(r, "application/json");
  r.message.set(http::field::access_control_allow_origin, "*");
  r.message.set(http::field::access_control_allow_credentials, "true");
  r.message.set(http::field::access_control_allow_methods, "POST,GET,OPTIONS");
  r.message.set(http::field::access_control_allow_headers, "Content-Disposition,Content-Type");
  r.message.set(http::field::allow, "POST,GET,OPTIONS,HEAD,PUT");
  return r;
}

// Expects a bare type: "text/html" becomes "text/html; charset=utf-8", while "image/png" stays
// unchanged. The types outside "text/" are matched exactly.
void DefinirType(TReponseHttp& reponse, std::string_view type) {
  const bool texte = type.starts_with("text/") || type == "application/json" ||
                     type == "application/javascript" || type == "image/svg+xml";
  reponse.message.set(http::field::content_type,
                      texte ? std::string(type) + "; charset=utf-8" : std::string(type));
}

namespace {

std::string Expiration(std::chrono::system_clock::time_point maintenant) {
  using namespace std::chrono;
  // Day and time of day are split because calendar years are added to dates only; the time is put
  // back afterwards. From 29 February 2024, the invalid 29 February 2025 becomes 28 February 2025.
  const auto jour = floor<days>(maintenant);
  year_month_day date{jour};
  date += years{1};
  if (!date.ok()) date = date.year() / date.month() / last;  // 29 February
  const auto expiration = sys_days{date} + (maintenant - jour);
  return DateHttp(time_point_cast<system_clock::duration>(expiration));
}

}  // namespace

// The reference stays valid for the thread's life, but a later call on that thread may rewrite the
// strings, so copy them if they must last.
const DatesEnvoi& DatesMaintenant() {
  // One copy per thread: the network threads never wait for each other over the time.
  thread_local std::int64_t seconde = -1;
  thread_local DatesEnvoi dates;
  const auto maintenant = std::chrono::system_clock::now();
  const auto s = std::chrono::floor<std::chrono::seconds>(maintenant).time_since_epoch().count();
  if (s != seconde) {
    dates.sDate = DateHttp(static_cast<std::int64_t>(s));
    dates.sExpiration = Expiration(maintenant);
    // Recorded last: if building a string throws, the next call tries again instead of returning
    // half-updated dates.
    seconde = s;
  }
  return dates;
}

void EnTetesCache(TReponseHttp& reponse, std::int64_t derniereModification) {
  reponse.message.set(http::field::last_modified, DateHttp(derniereModification));
  reponse.message.set(http::field::expires, DatesMaintenant().sExpiration);
  // 86400 seconds is one day; caches that understand max-age prefer it to the Expires date.
  reponse.message.set(http::field::cache_control, "public, max-age=86400");
}

// The header text has neither a status line nor the blank line that ends a header block. `modele`
// must not carry its own Content-Length, since the loop would copy it beside the one added below.
ReponseFixe Figer(const TReponseHttp& modele, std::string_view corps) {
  ReponseFixe fixe;
  fixe.statut = modele.message.result();
  fixe.corps = corps;
  for (const auto& champ : modele.message) {
    // Both change with the moment of sending.
    if (champ.name() == http::field::date) continue;
    if (champ.name() == http::field::expires) {
      fixe.bExpires = true;
      continue;
    }
    fixe.sEntetes.append(champ.name_string()).append(": ").append(champ.value()).append("\r\n");
  }
  const unsigned statut = modele.message.result_int();
  // HTTP gives 1xx and 204 answers no Content-Length, and a 304 has no body to measure. A 200 with
  // a five-byte body gets "Content-Length: 5".
  if (statut != 304 && statut != 204 && statut >= 200) {
    fixe.sEntetes.append("Content-Length: ").append(std::to_string(corps.size())).append("\r\n");
  }
  return fixe;
}

void PageNonTrouvee(TReponseHttp& reponse) {
  // A file or fixed answer chosen earlier is dropped, so that the text body set below is the only
  // content left.
  reponse.fichier.reset();
  reponse.fixe = nullptr;
  reponse.message.result(http::status::not_found);
  DefinirType(reponse, "text/plain");
  reponse.message.body() = PAGE_NON_TROUVEE;
}

// Errors travel in the envelope's idErreur; the HTTP status stays 200 even then.
void ReponseFront(TReponseHttp& reponse, std::string_view idSession, int idErreur, int type) {
  reponse.fichier.reset();
  reponse.fixe = nullptr;
  reponse.message.result(http::status::ok);
  DefinirType(reponse, "application/json");
  reponse.message.body() = EcrireJSON(EnveloppeJSON(idSession, idErreur, type));
}

std::string PourEnTete(std::string_view texte) {
  std::string sortie;
  for (const char c : texte) {
    // Where char is signed, a byte such as 0xC3 would be negative and print as more than two
    // digits; the unsigned value gives "%C3".
    const auto o = static_cast<unsigned char>(c);
    // Space becomes "%20" and a line break "%0D%0A". '%' itself passes unchanged, so the result
    // cannot always be decoded back to the input.
    if (o <= 0x20 || o >= 0x7F) {
      char tampon[4];
      std::snprintf(tampon, sizeof tampon, "%%%02X", o);
      sortie += tampon;
    } else {
      sortie += c;
    }
  }
  return sortie;
}

}  // namespace valdrix
