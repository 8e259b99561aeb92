/*
 * Runs a small HTTP server on the loopback address that plays the payment gateway, together with
 * client methods that act as the browser in front of it. A form posted to the payment page is
 * checked against the merchant key and stored under a new id; a button press takes that form out,
 * builds and signs the returned text, notifies the address the form gave unless the choice is
 * Annuler, then redirects the browser with the same text. The last sending is kept so that it can
 * be replayed as it was or altered. Connections run on two threads and share one Etat, whose mutex
 * is released before a notification goes out, because that exchange blocks until it ends.
 */
#include "support/gateway_simulator.hpp"

#include "http/http_message.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace valdrix::essai {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::string_view kCheminPage = "/cgi/MYchoix_pagepaiement.cgi";
constexpr std::string_view kCheminChoix = "/simulateur/choix";
constexpr std::string_view kCheminRejouer = "/simulateur/rejouer";
// One deadline for connecting, writing and reading together in Envoyer, not a new allowance for
// each step.
constexpr auto kDelaiReseau = std::chrono::seconds(10);
// Limits the body of a request the simulator receives. Envoyer takes 16 times as much, 16 MiB, in
// a response.
constexpr std::size_t kTailleMaxCorps = 1024 * 1024;

// ---- HTML ----------------------------------------------------------------------------------

void AjouterUtf8(std::string& sortie, unsigned long point) {
  if (point < 0x80) {
    sortie.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    // 0xE9 is below 0x800: 0xE9 >> 6 is 3 and its low six bits are 0x29, which gives the bytes C3
    // A9.
    sortie.push_back(static_cast<char>(0xC0 | (point >> 6)));
    sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    sortie.push_back(static_cast<char>(0xE0 | (point >> 12)));
    sortie.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    // This branch does not check its upper bound; it relies on the caller having limited the point
    // to 0x10FFFF.
    sortie.push_back(static_cast<char>(0xF0 | (point >> 18)));
    sortie.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// Decodes in one pass and does not reread what it has written, so "&amp;lt;" becomes the text
// "&lt;" and not "<".
std::string DecoderEntites(std::string_view texte) {
  static const std::pair<std::string_view, char> nommees[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string sortie;
  for (std::size_t i = 0; i < texte.size();) {
    if (texte[i] != '&') {
      sortie.push_back(texte[i++]);
      continue;
    }
    const std::string_view reste = texte.substr(i);
    const auto nommee = std::find_if(std::begin(nommees), std::end(nommees),
                                     [&](const auto& e) { return reste.starts_with(e.first); });
    if (nommee != std::end(nommees)) {
      sortie.push_back(nommee->second);
      i += nommee->first.size();
      continue;
    }
    const auto fin = reste.find(';');
    // `fin` counts from the '&', so more than 2 means something stands after "&#", and less than
    // 12 leaves at most nine decimal or eight hexadecimal digits, which fit even a 32-bit unsigned
    // long. For "&#233;" `fin` is 5 and the digits are the three characters from index 2.
    if (reste.starts_with("&#") && fin != std::string_view::npos && fin > 2 && fin < 12) {
      const bool hex = reste[2] == 'x' || reste[2] == 'X';
      const std::string chiffres(reste.substr(hex ? 3 : 2, fin - (hex ? 3 : 2)));
      char* arret = nullptr;
      const unsigned long point = std::strtoul(chiffres.c_str(), &arret, hex ? 16 : 10);
      // "&#x;" passes the length test with no digits, hence the check for empty. `arret` must have
      // reached the end, or "&#12a;" would be read as 12.
      if (!chiffres.empty() && *arret == '\0' && point > 0 && point <= 0x10FFFF) {
        AjouterUtf8(sortie, point);
        i += fin + 1;
        continue;
      }
    }
    // What is not recognised stays as text: only the '&' is copied here and the following
    // characters take the ordinary path, so "&euro;" comes out unchanged.
    sortie.push_back(texte[i++]);
  }
  return sortie;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// UTF-8 bytes above 0x7F become where char is signed.
std::string Minuscules(std::string_view texte) {
  std::string sortie(texte);
  std::transform(sortie.begin(), sortie.end(), sortie.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return sortie;
}

// The opening tags named `nom` of an HTML text, each as its attributes (names in lower case,
// values decoded), in order.
std::vector<std::map<std::string, std::string>> Balises(std::string_view html, std::string_view nom) {
  std::vector<std::map<std::string, std::string>> balises;
  const auto espace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    ++i;
    // `nom` has to be in lower case, as the name read here is lowered before the comparison. In a
    // closing tag the scan stops at once on the '/', so the name is empty and "</form>" does not
    // count as a "form".
    std::size_t j = i;
    while (j < html.size() && !espace(html[j]) && html[j] != '>' && html[j] != '/') ++j;
    const bool voulue = Minuscules(html.substr(i, j - i)) == nom;
    std::map<std::string, std::string> attributs;
    // Attributes are read even when the tag is not wanted, so that a '>' in a quoted value does
    // not end it.
    while (j < html.size() && html[j] != '>') {
      // Skipping '/' here makes "<input ... />" read the same as "<input ...>".
      if (espace(html[j]) || html[j] == '/') {
        ++j;
        continue;
      }
      const std::size_t debutNom = j;
      while (j < html.size() && !espace(html[j]) && html[j] != '=' && html[j] != '>' && html[j] != '/') ++j;
      const std::string nomAttribut = Minuscules(html.substr(debutNom, j - debutNom));
      while (j < html.size() && espace(html[j])) ++j;
      // Stays empty for an attribute written without '=', which is still recorded under its name.
      std::string valeur;
      if (j < html.size() && html[j] == '=') {
        ++j;
        while (j < html.size() && espace(html[j])) ++j;
        if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
          const char guillemet = html[j++];
          // With no closing quote the value runs to the end of the text. `j` is then one past the
          // size, which the loops' bound checks and the next find both accept, so the scan simply
          // ends.
          const std::size_t fin = std::min(html.find(guillemet, j), html.size());
          valeur = html.substr(j, fin - j);
          j = fin + 1;
        } else {
          const std::size_t debut = j;
          while (j < html.size() && !espace(html[j]) && html[j] != '>') ++j;
          valeur = html.substr(debut, j - debut);
        }
      }
      // emplace leaves an existing key alone, so the first of two attributes with the same name
      // wins, as in browsers.
      attributs.emplace(nomAttribut, DecoderEntites(valeur));
    }
    if (voulue) balises.push_back(std::move(attributs));
    // The search resumes after the attributes, so a '<' inside a quoted value does not open a tag.
    i = j;
  }
  return balises;
}

// Turns an amount in cents into display text. Anything that is empty or not all digits is returned
// unchanged, so the page shows what the form really held.
std::string MontantEuros(const std::string& centimes) {
  if (centimes.empty() || !std::all_of(centimes.begin(), centimes.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return centimes;
  }
  // At least three digits are needed, one before the comma and two after: "5" becomes "005" and
  // then "0,05 €".
  std::string chiffres = centimes.size() < 3 ? std::string(3 - centimes.size(), '0') + centimes : centimes;
  // Drops leading zeros but keeps three digits. "000001250" loses five and gives "12,50 €"; for
  // "0000" find_first_not_of returns npos, the minimum is 1, and the result is "0,00 €".
  const std::size_t premier = std::min(chiffres.find_first_not_of('0'), chiffres.size() - 3);
  chiffres.erase(0, premier);
  return chiffres.substr(0, chiffres.size() - 2) + "," + chiffres.substr(chiffres.size() - 2) + " €";
}

constexpr std::string_view kEnteteHtml =
    "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Paiement par carte</title>\n<style>\n"
    "body{font-family:sans-serif;margin:0;background:#f3f4f6;color:#111}\n"
    "main{max-width:28rem;margin:0 auto;padding:1.5rem}\n"
    "h1{font-size:1.4rem}\n.montant{font-size:2.2rem;font-weight:bold;margin:1rem 0}\n"
    "dl{display:grid;grid-template-columns:auto 1fr;gap:.4rem 1rem}dt{color:#555}dd{margin:0;word-break:break-all}\n"
    "form{margin:.8rem 0}\nbutton{width:100%;padding:1rem;font-size:1.2rem;border:0;border-radius:.5rem;color:#fff}\n"
    ".payer{background:#15803d}.refuser{background:#b91c1c}.annuler{background:#6b7280}\n"
    "</style>\n</head>\n<body>\n<main>\n";
constexpr std::string_view kPiedHtml = "</main>\n</body>\n</html>\n";

std::string PageTexte(std::string_view texte) {
  return std::string(kEnteteHtml) + "<h1>" + EchapperHTML(texte) + "</h1>\n" + std::string(kPiedHtml);
}

// Builds one form per button, each carrying the payment id, so a press posts the id and that
// button's value. The values must stay equal to the names TraiterChoix compares and Appuyer sends.
std::string PageChoix(const Champs& formulaire, const std::string& idPaiement) {
  std::string page(kEnteteHtml);
  page += "<h1>Paiement par carte</h1>\n";
  page += "<p class=\"montant\">" + EchapperHTML(MontantEuros(Valeur(formulaire, "PBX_TOTAL"))) + "</p>\n";
  page += "<dl>\n<dt>Référence</dt><dd>" + EchapperHTML(Valeur(formulaire, "PBX_CMD")) + "</dd>\n";
  page += "<dt>E-mail</dt><dd>" + EchapperHTML(Valeur(formulaire, "PBX_PORTEUR")) + "</dd>\n</dl>\n";
  for (const auto& [bouton, classe] : {std::pair{"Payer", "payer"}, {"Refuser", "refuser"}, {"Annuler", "annuler"}}) {
    page += "<form method=\"POST\" action=\"" + std::string(kCheminChoix) + "\">";
    page += "<input type=\"hidden\" name=\"paiement\" value=\"" + EchapperHTML(idPaiement) + "\">";
    page += std::string("<button type=\"submit\" class=\"") + classe + "\" name=\"bouton\" value=\"" + bouton +
            "\">" + bouton + "</button></form>\n";
  }
  page += kPiedHtml;
  return page;
}

// ---- the returned text ---------------------------------------------------------------------

struct Variable {
  std::string nom;
  // The letter after the colon in PBX_RETOUR. It is kept beside the name because the form chooses
  // the names freely, and RejouerEnvoi finds the variable to alter by its letter.
  char code = 0;
  std::string valeur;
};

// The variables PBX_RETOUR asks for, in its order, and the name of the signature (empty: none).
struct Retour {
  std::vector<Variable> variables;
  std::string nomSignature;
};

struct Numeros {
  std::string autorisation;
  std::string identification;
  std::string transaction;
};

std::string CodeErreur(Bouton bouton) {
  switch (bouton) {
    case Bouton::Payer: return "00000";
    case Bouton::Refuser: return "00105";
    case Bouton::Annuler: return "00001";
  }
  // Reached only by a value that is none of the enumerators. Leaving out a default case lets the
  // compiler warn when a new button is not handled.
  return "00003";
}

// Reads a list such as "ref:R;err:E;sig:K", which gives the variables ref and err in that order
// and sig as the signature's name. An element with no colon, or with nothing after it, is skipped,
// and only the first character after the colon counts.
Retour ConstruireRetour(const Champs& formulaire, Bouton bouton, const Numeros& numeros) {
  Retour retour;
  const std::string texteDemande = Valeur(formulaire, "PBX_RETOUR");
  std::string_view demande = texteDemande;
  while (!demande.empty()) {
    const auto fin = demande.find(';');
    const std::string_view element = demande.substr(0, fin);
    const auto deuxPoints = element.find(':');
    if (deuxPoints != std::string_view::npos && deuxPoints + 1 < element.size()) {
      const std::string nom(element.substr(0, deuxPoints));
      const char code = element[deuxPoints + 1];
      std::string valeur;
      switch (code) {
        case 'R': valeur = Valeur(formulaire, "PBX_CMD"); break;
        case 'M': valeur = Valeur(formulaire, "PBX_TOTAL"); break;
        // Only a payment carries an authorisation number; the other choices get this filler. The
        // identification and transaction numbers are filled in whatever the button.
        case 'A': valeur = bouton == Bouton::Payer ? numeros.autorisation : "XXXXXX"; break;
        case 'T': valeur = numeros.identification; break;
        case 'S': valeur = numeros.transaction; break;
        case 'E': valeur = CodeErreur(bouton); break;
        // An unknown letter still yields its variable, with an empty value.
        default: break;
      }
      // The signature's name is kept apart from the variables because Composer appends it last,
      // wherever it stood in the list.
      if (code == 'K') retour.nomSignature = nom;
      else retour.variables.push_back({nom, code, std::move(valeur)});
    }
    if (fin == std::string_view::npos) break;
    demande.remove_prefix(fin + 1);
  }
  return retour;
}

// The text as sent: the variables URL-encoded, then the signature of exactly that, when asked
// for and a key is given.
std::string Composer(const Retour& retour, const CleRsa* cle) {
  std::string texte;
  for (const auto& v : retour.variables) {
    if (!texte.empty()) texte += '&';
    // Names are copied as the form gave them; only values are encoded.
    texte += v.nom + "=" + EncoderUrl(v.valeur);
  }
  if (!retour.nomSignature.empty() && cle) {
    // The signature is computed over `texte` before its own "&name=" is appended, and over the
    // encoded values, so encoding must come before signing. Base64 can hold '+', '/' and '=',
    // hence the encoding of the signature too.
    texte += "&" + retour.nomSignature + "=" + EncoderUrl(Base64(cle->SignerSha1(texte)));
  }
  return texte;
}

// Joins the returned text to the address the browser goes back to; with a "#", the text goes
// after it, where the browser application's own router reads it.
std::string AdresseRetour(const std::string& adresse, const std::string& texte) {
  // Only the part that receives the text decides between '?' and '&'. "/p?x=1#/r" with "a=1" gives
  // "/p?x=1#/r?a=1", since the '?' before the '#' does not count.
  const auto diese = adresse.find('#');
  const std::string_view partie = diese == std::string::npos ? std::string_view(adresse)
                                                             : std::string_view(adresse).substr(diese);
  return adresse + (partie.find('?') == std::string_view::npos ? "?" : "&") + texte;
}

// ---- an HTTP client, as the gateway and as a browser ---------------------------------------

struct Echange {
  int statut = 0;  // 0: not reached
  std::string location;
  std::string corps;
};

struct AdresseHttp {
  std::string hote;
  std::string port;
  std::string cible;
};

// Splits an http address into host, port and request target. Any other scheme gives nullopt, which
// Notifier reports as not reached.
std::optional<AdresseHttp> AnalyserAdresse(std::string_view url) {
  if (!url.starts_with("http://")) return std::nullopt;
  url.remove_prefix(7);
  const auto barre = url.find_first_of("/?#");
  std::string_view autorite = url.substr(0, barre);
  AdresseHttp a;
  a.cible = barre == std::string_view::npos ? "/" : std::string(url.substr(barre));
  // A request target must start with '/', so "localhost:8080?x=1" after the scheme gives the
  // target "/?x=1".
  if (a.cible.starts_with("?")) a.cible.insert(0, "/");
  // A fragment is not sent over HTTP. Cutting it can leave the target empty, which the next line
  // turns into "/".
  if (const auto diese = a.cible.find('#'); diese != std::string::npos) a.cible.resize(diese);
  if (a.cible.empty()) a.cible = "/";
  const auto deuxPoints = autorite.rfind(':');
  a.port = deuxPoints == std::string_view::npos ? "80" : std::string(autorite.substr(deuxPoints + 1));
  a.hote = std::string(autorite.substr(0, deuxPoints));
  // Also refuses an address that ends in a bare colon, where the port is empty.
  if (a.hote.empty() || a.port.empty()) return std::nullopt;
  return a;
}

// Performs one complete exchange and returns when it is over. Redirects are not followed, so the
// caller sees the 303 and its Location itself.
Echange Envoyer(const AdresseHttp& adresse, http::verb methode, const std::string& corps) {
  asio::io_context ioc;
  beast::tcp_stream flux(ioc);
  http::request<http::string_body> requete{methode, adresse.cible, 11};
  requete.set(http::field::host, adresse.hote + ":" + adresse.port);
  requete.set(http::field::connection, "close");
  if (methode == http::verb::post) {
    requete.set(http::field::content_type, "application/x-www-form-urlencoded");
    requete.body() = corps;
    requete.prepare_payload();
  }
  beast::flat_buffer tampon;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kTailleMaxCorps * 16);
  // Filled in only once a whole response has been read, so every failure on the way, the deadline
  // included, leaves the status at 0, even if the other side did receive the request.
  Echange echange;
  error_code ec;
  const auto points = tcp::resolver(ioc).resolve(adresse.hote, adresse.port, ec);
  if (ec) return echange;
  // Asynchronous steps on a private context, for the stream's deadline to bound the whole exchange.
  flux.expires_after(kDelaiReseau);
  flux.async_connect(points, [&](error_code e, const tcp::endpoint&) {
    if (e) return;
    http::async_write(flux, requete, [&](error_code e2, std::size_t) {
      if (e2) return;
      http::async_read(flux, tampon, parser, [&](error_code e3, std::size_t) {
        if (e3) return;
        const auto& reponse = parser.get();
        echange.statut = static_cast<int>(reponse.result_int());
        echange.location = std::string(reponse[http::field::location]);
        echange.corps = reponse.body();
      });
    });
  });
  // Returns when no handler is pending any more. The handlers hold references to the locals above,
  // so this has to finish before the function does.
  ioc.run();
  return echange;
}

Echange EnvoyerLocal(std::uint16_t port, std::string_view chemin, const Champs& champs) {
  return Envoyer({"127.0.0.1", std::to_string(port), std::string(chemin)}, http::verb::post, EcrireCorpsFormulaire(champs));
}

// The notification of `retour`, the way the form asked; its status, 0 when not reached.
int Notifier(const std::string& adresse, const std::string& methode, const std::string& texte) {
  // An address that cannot be parsed gives 0, like a server that does not answer. `texte` is
  // already URL-encoded and goes out as it is, as the body or in the query.
  const auto cible = AnalyserAdresse(adresse);
  if (!cible) return 0;
  if (methode == "POST") return Envoyer(*cible, http::verb::post, texte).statut;
  AdresseHttp get = *cible;
  get.cible += (get.cible.find('?') == std::string::npos ? "?" : "&") + texte;
  return Envoyer(get, http::verb::get, "").statut;
}

}  // namespace

// ---- the state the connections share ------------------------------------------------------

struct SimulateurPasserelle::Etat {
  explicit Etat(std::string cle) : cleMarchand(std::move(cle)) {
    HmacSha256Hex(cleMarchand, "");  // a key that is not hex fails here, not at the first form
    std::mt19937 alea{std::random_device{}()};
    prochainNumero = std::uniform_int_distribution<std::uint32_t>(10'000'000, 50'000'000)(alea);
  }

  // The variables are kept beside the final text because a forged replay has to change one value
  // and sign again, which the encoded text alone would make awkward.
  struct Envoi {
    Notification notification;
    Retour retour;
  };

  // The key texts and key pairs are const and built before any thread starts, so they are read
  // without the lock.
  const std::string cleMarchand;
  const CleRsa clePasserelle;
  const CleRsa autreCle;
  std::uint16_t port = 0;

  // Guards the members declared below it. `port` is outside: it is written once, before the
  // threads start.
  mutable std::mutex verrou;
  // Forms waiting for a button press, by payment id. An entry leaves when its button is pressed; a
  // page nobody answers keeps its entry.
  std::map<std::string, Champs> paiements;
  std::uint64_t prochainPaiement = 1;
  std::uint32_t prochainNumero = 0;
  std::optional<Envoi> dernier;
  // Counts the notifications sent by button presses, whether or not they were reached; replays are
  // not counted. Appuyer compares it before and after to learn whether its press sent one.
  int envois = 0;

  // Takes `verrou` itself, so the caller must not hold it: std::mutex is not recursive.
  Numeros NouveauxNumeros() {
    std::lock_guard l(verrou);
    const std::uint32_t n = prochainNumero++;
    // 12345678 gives authorisation 745678 (100000 + 645678), identification 12345678 and
    // transaction 512345678. The modulo keeps the authorisation at six digits.
    return {std::to_string(100000 + n % 900000), std::to_string(n), std::to_string(n + 500'000'000)};
  }
};

namespace {

using Etat = SimulateurPasserelle::Etat;
using Requete = http::request<http::string_body>;
using Reponse = http::response<http::string_body>;

Reponse Repondre(const Requete& requete, http::status statut, std::string corps,
                 std::string_view type = "text/html; charset=utf-8") {
  Reponse reponse{statut, requete.version()};
  reponse.set(http::field::content_type, type);
  reponse.set(http::field::cache_control, "no-store");
  // Copies the client's wish to keep the connection open; Connexion reads it back from the
  // response to decide whether to read again.
  reponse.keep_alive(requete.keep_alive());
  reponse.body() = std::move(corps);
  // Must follow the body, since it sets Content-Length from it.
  reponse.prepare_payload();
  return reponse;
}

Reponse TraiterPage(Etat& etat, const Requete& requete) {
  const Champs formulaire = LireCorpsFormulaire(requete.body());
  // Checked before anything is stored, so a refused form uses up no id.
  if (!HmacFormulaireValide(formulaire, etat.cleMarchand)) {
    return Repondre(requete, http::status::bad_request, PageTexte("Signature du formulaire invalide"));
  }
  std::string id;
  {
    std::lock_guard l(etat.verrou);
    id = "P" + std::to_string(etat.prochainPaiement++);
    // The buttons send back only the id, so the choice later works on the values verified here and
    // not on ones resent by the browser.
    etat.paiements.emplace(id, formulaire);
  }
  return Repondre(requete, http::status::ok, PageChoix(formulaire, id));
}

Reponse TraiterChoix(Etat& etat, const Requete& requete) {
  const Champs champs = LireCorpsFormulaire(requete.body());
  const std::string nomBouton = Valeur(champs, "bouton");
  Bouton bouton;
  if (nomBouton == "Payer") bouton = Bouton::Payer;
  else if (nomBouton == "Refuser") bouton = Bouton::Refuser;
  else if (nomBouton == "Annuler") bouton = Bouton::Annuler;
  else return Repondre(requete, http::status::bad_request, PageTexte("Choix inconnu"));

  Champs formulaire;
  {
    std::lock_guard l(etat.verrou);
    const auto it = etat.paiements.find(Valeur(champs, "paiement"));
    if (it == etat.paiements.end()) return Repondre(requete, http::status::not_found, PageTexte("Paiement inconnu"));
    // The form is taken and erased under one lock, so a second press of the same page gets 404 and
    // two presses at once cannot both notify. An unknown button was refused earlier and leaves the
    // payment waiting.
    formulaire = std::move(it->second);
    etat.paiements.erase(it);
  }
  const Retour retour = ConstruireRetour(formulaire, bouton, etat.NouveauxNumeros());
  const std::string texte = Composer(retour, &etat.clePasserelle);

  const std::string repondreA = Valeur(formulaire, "PBX_REPONDRE_A");
  if (bouton != Bouton::Annuler && !repondreA.empty()) {
    // Any PBX_RUF1 other than exactly "POST" means GET.
    Etat::Envoi envoi{{repondreA, Valeur(formulaire, "PBX_RUF1") == "POST" ? "POST" : "GET", texte, 0}, retour};
    // Waits for the server's answer, so the browser is redirected only after the notification has
    // been answered or has failed.
    envoi.notification.statut = Notifier(envoi.notification.adresse, envoi.notification.methode, texte);
    std::lock_guard l(etat.verrou);
    // Recorded together with the count under one lock, and only once the status is known, so a
    // reader does not see one without the other.
    etat.dernier = std::move(envoi);
    ++etat.envois;
  }

  const char* champRetour = bouton == Bouton::Payer     ? "PBX_EFFECTUE"
                            : bouton == Bouton::Refuser ? "PBX_REFUSE"
                                                        : "PBX_ANNULE";
  const std::string adresse = Valeur(formulaire, champRetour);
  if (adresse.empty()) return Repondre(requete, http::status::ok, PageTexte("Opération terminée"));
  // 303 makes the browser fetch the return address with GET, although it arrived here with a POST.
  Reponse reponse = Repondre(requete, http::status::see_other, "");
  reponse.set(http::field::location, AdresseRetour(adresse, texte));
  return reponse;
}

// Works on a copy and writes nothing back, so each replay starts from the notification as first
// sent and alterations do not add up.
int RejouerEnvoi(Etat& etat, Modification modification) {
  std::optional<Etat::Envoi> envoi;
  {
    std::lock_guard l(etat.verrou);
    envoi = etat.dernier;
  }
  if (!envoi) throw std::logic_error("no notification was sent yet");
  if (modification == Modification::Aucune) {
    // Sends the stored text byte for byte, without composing or signing it again.
    return Notifier(envoi->notification.adresse, envoi->notification.methode, envoi->notification.texte);
  }
  Retour retour = envoi->retour;
  // Changes the variables that carry `code`. If the form did not ask for that letter nothing
  // changes, and the text is simply signed again.
  const auto changer = [&](char code, auto&& nouvelle) {
    for (auto& v : retour.variables) {
      if (v.code == code) v.valeur = nouvelle(v.valeur);
    }
  };
  const CleRsa* cle = &etat.clePasserelle;
  switch (modification) {
    case Modification::Aucune: break;
    case Modification::Reference:
      // The second value is there so that the reference differs even from an order already
      // numbered 999999999.
      changer('R', [](const std::string& r) { return std::string(r == "999999999" ? "999999998" : "999999999"); });
      break;
    case Modification::Erreur:
      // "00000" becomes "00105"; every other code becomes "00000".
      changer('E', [](const std::string& e) { return std::string(e == "00000" ? "00105" : "00000"); });
      break;
    case Modification::AutreCle: cle = &etat.autreCle; break;
    // Without a key, Composer leaves the signature variable out altogether.
    case Modification::SansSignature: cle = nullptr; break;
    case Modification::ReferenceTexte: changer('R', [](const std::string&) { return std::string("REF-ABC"); }); break;
  }
  return Notifier(envoi->notification.adresse, envoi->notification.methode, Composer(retour, cle));
}

Reponse TraiterRejouer(Etat& etat, const Requete& requete) {
  const auto modification = ModificationNommee(Valeur(LireCorpsFormulaire(requete.body()), "modifier"));
  if (!modification) return Repondre(requete, http::status::bad_request, "modification inconnue", "text/plain; charset=utf-8");
  try {
    // The club server's status travels in the body as text. The HTTP status is 200 even when that
    // server refused the notification or was not reached.
    return Repondre(requete, http::status::ok, std::to_string(RejouerEnvoi(etat, *modification)),
                    "text/plain; charset=utf-8");
  } catch (const std::logic_error&) {
    return Repondre(requete, http::status::conflict, "aucune notification", "text/plain; charset=utf-8");
  }
}

Reponse Traiter(Etat& etat, const Requete& requete) {
  // The target is compared whole, so a known path followed by a query string gets 404. The method
  // is tested first: any request but a POST gets 405, whatever its path.
  const std::string_view cible(requete.target().data(), requete.target().size());
  if (requete.method() != http::verb::post) {
    return Repondre(requete, http::status::method_not_allowed, PageTexte("Méthode non permise"));
  }
  if (cible == kCheminPage) return TraiterPage(etat, requete);
  if (cible == kCheminChoix) return TraiterChoix(etat, requete);
  if (cible == kCheminRejouer) return TraiterRejouer(etat, requete);
  return Repondre(requete, http::status::not_found, PageTexte("Page inconnue"));
}

// One browser connection: read a request, answer it, again while the browser keeps it open.
class Connexion : public std::enable_shared_from_this<Connexion> {
 public:
  Connexion(tcp::socket socket, std::shared_ptr<Etat> etat) : flux_(std::move(socket)), etat_(std::move(etat)) {}

  // Needs the object to be owned by a shared_ptr already, or shared_from_this throws. Each handler
  // holds a copy, so the connection lives while a read or write is pending and goes away after the
  // last.
  void Lire() {
    // A Beast parser serves for one message only, so each request gets a new one. `tampon_` is
    // kept, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kTailleMaxCorps);
    // Set again for each request, so it also limits how long a kept-open connection may stay idle.
    flux_.expires_after(std::chrono::seconds(30));
    http::async_read(flux_, tampon_, *parser_,
                     [soi = shared_from_this()](error_code ec, std::size_t) { soi->SurLecture(ec); });
  }

 private:
  void SurLecture(error_code ec) {
    if (ec) return Fermer();
    // The response is a member because async_write uses it after this method has returned. Traiter
    // may block this thread while a notification is out.
    reponse_ = Traiter(*etat_, parser_->get());
    http::async_write(flux_, reponse_, [soi = shared_from_this()](error_code e, std::size_t) {
      if (e || !soi->reponse_.keep_alive()) return soi->Fermer();
      soi->Lire();
    });
  }
  void Fermer() {
    // An error here only means the other side has already gone. The socket itself closes when the
    // last shared_ptr is released.
    error_code ignore;
    flux_.socket().shutdown(tcp::socket::shutdown_send, ignore);
  }

  beast::tcp_stream flux_;
  beast::flat_buffer tampon_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Reponse reponse_;
  std::shared_ptr<Etat> etat_;
};

}  // namespace

struct SimulateurPasserelle::Reseau {
  // Declared first so that it is destroyed last: the acceptor is built on it.
  asio::io_context ioc;
  tcp::acceptor accepteur{ioc};
  std::vector<std::thread> threads;
  std::shared_ptr<Etat> etat;

  void Accepter() {
    // Each connection gets its own strand, so its handlers do not overlap although two threads run
    // the context. One accept is pending at a time, and the handler asks for the next.
    accepteur.async_accept(asio::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
      // Ends the loop when the accept is cancelled; after any other error the acceptor goes on
      // listening.
      if (ec == asio::error::operation_aborted) return;
      if (!ec) std::make_shared<Connexion>(std::move(socket), etat)->Lire();
      Accepter();
    });
  }
};

std::optional<Modification> ModificationNommee(std::string_view nom) {
  static const std::pair<std::string_view, Modification> noms[] = {
      {"", Modification::Aucune},
      {"reference", Modification::Reference},
      {"erreur", Modification::Erreur},
      {"autre-cle", Modification::AutreCle},
      {"sans-signature", Modification::SansSignature},
      {"reference-texte", Modification::ReferenceTexte},
  };
  for (const auto& [n, m] : noms) {
    if (n == nom) return m;
  }
  return std::nullopt;
}

Champs ChampsCaches(std::string_view html) {
  Champs champs;
  for (auto& attributs : Balises(html, "input")) {
    // operator[] gives an empty string for a missing attribute, so an input with no type is left
    // out, and a hidden one with no value is kept with an empty value.
    if (Minuscules(attributs["type"]) != "hidden" || !attributs.contains("name")) continue;
    champs.push_back({attributs["name"], attributs["value"]});
  }
  return champs;
}

std::string ActionFormulaire(std::string_view html) {
  auto formulaires = Balises(html, "form");
  return formulaires.empty() ? std::string() : formulaires.front()["action"];
}

// Etat is built first, so a merchant key that is not hex throws before any socket is opened.
SimulateurPasserelle::SimulateurPasserelle(std::string_view cleMarchandHex, std::uint16_t port)
    : etat_(std::make_shared<Etat>(std::string(cleMarchandHex))), reseau_(std::make_unique<Reseau>()) {
  reseau_->etat = etat_;
  const tcp::endpoint point(asio::ip::make_address("127.0.0.1"), port);
  reseau_->accepteur.open(point.protocol());
  // Lets a fixed port be bound again soon after an earlier run, while old connections are still
  // winding down.
  reseau_->accepteur.set_option(asio::socket_base::reuse_address(true));
  reseau_->accepteur.bind(point);
  reseau_->accepteur.listen();
  // With port 0 the system picks the number at bind, so it can only be read back afterwards.
  etat_->port = reseau_->accepteur.local_endpoint().port();
  // Must come before the threads start: with no work pending, run() would return at once and
  // nothing would be served.
  reseau_->Accepter();
  // Two threads: a notification blocks one while the browser's other connections go on.
  for (int i = 0; i < 2; ++i) reseau_->threads.emplace_back([this] { reseau_->ioc.run(); });
}

SimulateurPasserelle::~SimulateurPasserelle() {
  // An accept is always pending, so without stop() the threads would not leave run(). A handler in
  // progress, such as one waiting on a notification, still finishes before join returns. The
  // members are destroyed only after that.
  reseau_->ioc.stop();
  for (auto& t : reseau_->threads) t.join();
}

std::uint16_t SimulateurPasserelle::Port() const { return etat_->port; }

std::string SimulateurPasserelle::AdressePage() const {
  return "http://127.0.0.1:" + std::to_string(Port()) + std::string(kCheminPage);
}

void SimulateurPasserelle::EcrireClePublique(const std::filesystem::path& fichier) const {
  std::ofstream sortie(fichier, std::ios::binary | std::ios::trunc);
  sortie << etat_->clePasserelle.PemPublique();
  // Flushing here brings out a failed open as well as a failed write, which the destructor would
  // swallow.
  if (!sortie.flush()) throw std::runtime_error("cannot write " + fichier.string());
}

std::optional<Notification> SimulateurPasserelle::DerniereNotification() const {
  std::lock_guard l(etat_->verrou);
  if (!etat_->dernier) return std::nullopt;
  return etat_->dernier->notification;
}

int SimulateurPasserelle::Rejouer(Modification modification) { return RejouerEnvoi(*etat_, modification); }

// Gives the signature in the form Composer appends it, ready to put after "name=" in a text a test
// has written itself.
std::string SimulateurPasserelle::Signer(std::string_view texte, bool autreCle) const {
  return EncoderUrl(Base64((autreCle ? etat_->autreCle : etat_->clePasserelle).SignerSha1(texte)));
}

PageRecue SimulateurPasserelle::OuvrirPage(const Champs& champs) const {
  Echange e = EnvoyerLocal(Port(), kCheminPage, champs);
  return {e.statut, std::move(e.corps)};
}

RetourNavigateur SimulateurPasserelle::Appuyer(const PageRecue& page, Bouton bouton) const {
  // A page that was refused or not reached holds no button, so its status is passed on and nothing
  // is posted.
  if (page.statut != 200) return {page.statut, "", 0};
  const std::string id = Valeur(ChampsCaches(page.corps), "paiement");
  if (id.empty()) throw std::runtime_error("the page holds no payment");
  int avant = 0;
  {
    std::lock_guard l(etat_->verrou);
    avant = etat_->envois;
  }
  const char* nom = bouton == Bouton::Payer ? "Payer" : bouton == Bouton::Refuser ? "Refuser" : "Annuler";
  const Echange e = EnvoyerLocal(Port(), kCheminChoix, {{"paiement", id}, {"bouton", nom}});
  RetourNavigateur r{e.statut, e.location, 0};
  std::lock_guard l(etat_->verrou);
  // The server side records the notification before it answers the press, so the count is up to
  // date once the answer is here. An unchanged count leaves 0, and a status from an earlier press
  // is not reported.
  if (etat_->envois != avant && etat_->dernier) r.statutNotification = etat_->dernier->notification.statut;
  return r;
}

RetourNavigateur SimulateurPasserelle::Payer(std::string_view formulaire, Bouton bouton) const {
  const std::string action = ActionFormulaire(formulaire);
  // Compared as exact text, so a form aimed at "localhost" is refused although it would reach the
  // same port.
  if (action != AdressePage()) throw std::runtime_error("the form goes to \"" + action + "\", not to the simulator");
  return Appuyer(OuvrirPage(ChampsCaches(formulaire)), bouton);
}

}  // namespace valdrix::essai
