/*
 * Derives from a raw HTTP message the path, parameters and body that the front works with, and
 * holds the text helpers this needs. Preparer cuts the target and the form into pieces first and
 * decodes them afterwards, so an encoded separator stays inside its value. Dates are written and
 * read with English names and in UTC, whatever the locale or time zone of the process. Reading
 * tries a fixed-position parser first and falls back to slower stream parsing.
 */
#include "http/http_message.hpp"

#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace valdrix {

namespace {

int Hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Cuts at "&" before decoding and skips empty pieces: "a=1&&b=%26+x" adds "a=1" and "b=& x".
void AjouterParametres(std::vector<std::string>& liste, std::string_view texte) {
  while (!texte.empty()) {
    const auto fin = texte.find('&');
    const std::string_view morceau = texte.substr(0, fin);
    if (!morceau.empty()) liste.push_back(DecoderPourcent(morceau, true));
    if (fin == std::string_view::npos) break;
    texte.remove_prefix(fin + 1);
  }
}

// The form browsers send, "Sun, 06 Nov 1994 08:49:37 GMT" exactly, read without a stream: it
// comes with every conditional request. Anything else goes the long way.
std::optional<std::int64_t> LireDateImf(std::string_view t) {
  static constexpr std::string_view JOURS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::string_view MOIS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length is tested first, which keeps the fixed indexes below inside the text: day at 5,
  // month at 8, year at 12, hour at 17, minute at 20, second at 23.
  if (t.size() != 29 || t.substr(3, 2) != ", " || t[7] != ' ' || t[11] != ' ' || t[16] != ' ' ||
      t[19] != ':' || t[22] != ':' || t.substr(25) != " GMT") {
    return std::nullopt;
  }
  // The weekday only has to be a known name; it is not compared with the date.
  if (std::find(std::begin(JOURS), std::end(JOURS), t.substr(0, 3)) == std::end(JOURS)) return std::nullopt;
  const auto mois = std::find(std::begin(MOIS), std::end(MOIS), t.substr(8, 3));
  if (mois == std::end(MOIS)) return std::nullopt;
  const auto nombre = [t](std::size_t debut, std::size_t longueur) {
    int n = 0;
    for (std::size_t i = debut; i < debut + longueur; ++i) {
      // The -1 for a non-digit is caught by the range checks below. For the year it becomes -1 -
      // 1900 = -1901, just under the lowest accepted value.
      if (t[i] < '0' || t[i] > '9') return -1;
      n = n * 10 + (t[i] - '0');
    }
    return n;
  };
  std::tm utc{};
  utc.tm_mday = nombre(5, 2);
  utc.tm_mon = static_cast<int>(mois - std::begin(MOIS));
  utc.tm_year = nombre(12, 4) - 1900;
  utc.tm_hour = nombre(17, 2);
  utc.tm_min = nombre(20, 2);
  utc.tm_sec = nombre(23, 2);
  // Second 60 is let in for leap seconds; timegm carries it into the next minute.
  if (utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_year < -1900 || utc.tm_hour < 0 || utc.tm_hour > 23 ||
      utc.tm_min < 0 || utc.tm_min > 59 || utc.tm_sec < 0 || utc.tm_sec > 60) {
    return std::nullopt;
  }
  // timegm reads the fields as UTC, where mktime would apply the local time zone. The example date
  // above gives 784111777.
  return static_cast<std::int64_t>(timegm(&utc));
}

}  // namespace

std::string DecoderPourcent(std::string_view texte, bool plusEspace) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    // Both digits must lie inside the text, so a "%" or "%4" at the end is copied as it stands.
    if (c == '%' && i + 2 < texte.size()) {
      const int h = Hexa(texte[i + 1]);
      const int l = Hexa(texte[i + 2]);
      if (h >= 0 && l >= 0) {
        // "%4A" gives 4 * 16 + 10 = 74, the letter "J". The two digits are then skipped and the
        // result is not decoded again: "%2541" becomes "%41".
        sortie += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    sortie += (plusEspace && c == '+') ? ' ' : c;
  }
  return sortie;
}

// Keeps the length and leaves bytes outside a-z alone, UTF-8 ones included. The front relies on
// this to use a position found in the result on the original text.
std::string Majuscules(std::string_view texte) {
  std::string s(texte);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string Minuscules(std::string_view texte) {
  std::string s(texte);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool EgalSansCasse(std::string_view a, std::string_view b) { return boost::beast::iequals(a, b); }

std::string DateHttp(std::chrono::system_clock::time_point t) {
  return DateHttp(static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(t)));
}

std::string DateHttp(std::int64_t secondesUnix) {
  const std::time_t t = static_cast<std::time_t>(secondesUnix);
  std::tm utc{};
  // Fills the local `utc`, whereas gmtime would return storage shared between threads.
  gmtime_r(&t, &utc);
  // Written by hand: strftime's names follow the process locale, which the Qt console sets.
  static constexpr const char* JOURS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* MOIS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char tampon[64];
  // The remainders keep both table indexes in range.
  std::snprintf(tampon, sizeof tampon, "%s, %02d %s %04d %02d:%02d:%02d GMT", JOURS[utc.tm_wday % 7],
                utc.tm_mday, MOIS[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return tampon;
}

std::optional<std::int64_t> LireDateHttp(std::string_view texte) {
  // A blank of a format matches any run of blanks, so asctime's " 6" day fits "%d" too. The
  // reading stops without failing where the text ends, so both end with a mark that must meet.
  static constexpr const char* FORMES[] = {"%a, %d %b %Y %H:%M:%S GMT|", "%A, %d-%b-%y %H:%M:%S GMT|",
                                           "%a %b %d %H:%M:%S %Y|"};
  const auto debut = texte.find_first_not_of(" \t");
  if (debut == std::string_view::npos) return std::nullopt;
  texte = texte.substr(debut, texte.find_last_not_of(" \t") + 1 - debut);
  // A miss here is not final: the text may still be one of the older forms, or a looser spelling
  // of this one.
  if (const auto date = LireDateImf(texte)) return date;
  for (const char* forme : FORMES) {
    // A new stream for each form, so a failed attempt leaves neither error flags nor a read
    // position behind.
    std::istringstream flux(std::string(texte) + "|");
    flux.imbue(std::locale::classic());  // English names whatever the process locale
    std::tm utc{};
    flux >> std::get_time(&utc, forme);
    // Success needs the whole text to be used up, mark included; a date followed by other words
    // fails here and the next form is tried.
    if (flux.fail() || flux.peek() != std::char_traits<char>::eof()) continue;
    return static_cast<std::int64_t>(timegm(&utc));
  }
  return std::nullopt;
}

// Replaces the derived members each time, so a second call does not add the parameters twice. The
// front reads these members and not the raw target.
void TRequeteHttp::Preparer() {
  const std::string_view cible = message.target();
  const auto interrogation = cible.find('?');
  // The "?" is found before decoding, so an encoded one belongs to the path: "/a%3Fb?x=1" gives
  // "/a?b" and the parameter "x=1". A "+" in the path stays a "+".
  sDocument = DecoderPourcent(cible.substr(0, interrogation), false);
  lstParametres.clear();
  if (interrogation != std::string_view::npos) {
    AjouterParametres(lstParametres, cible.substr(interrogation + 1));
  }
  const std::string_view type = Entete(http::field::content_type);
  // Parameters after ";" such as a charset are ignored, and so is letter case.
  const bool formulaire =
      Minuscules(type.substr(0, type.find(';'))).find("application/x-www-form-urlencoded") !=
      std::string::npos;
  // At most one of `sFormulaire` and `sCorps` is filled, and ExtraireCommandeJSON chooses how to
  // read the command from that.
  if (formulaire) {
    sFormulaire = message.body();
    sCorps.clear();
    AjouterParametres(lstParametres, sFormulaire);
  } else {
    sFormulaire.clear();
    sCorps = message.body();
  }
}

// The view points into `message`, so it is valid only while that header is left unchanged.
std::string_view TRequeteHttp::Entete(http::field champ) const {
  const auto it = message.find(champ);
  return it == message.end() ? std::string_view() : std::string_view(it->value());
}

std::string_view TRequeteHttp::Entete(std::string_view nom) const {
  const auto it = message.find(nom);
  return it == message.end() ? std::string_view() : std::string_view(it->value());
}

// A single pass over the input, so the "&" of an entity just written is not escaped again. Text
// already escaped is: "&lt;" becomes "&amp;lt;".
std::string EchapperHTML(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (const char c : texte) {
    switch (c) {
      case '&': sortie += "&amp;"; break;
      case '<': sortie += "&lt;"; break;
      case '>': sortie += "&gt;"; break;
      case '"': sortie += "&quot;"; break;
      case '\'': sortie += "&#39;"; break;
      default: sortie += c;
    }
  }
  return sortie;
}

}  // namespace valdrix
