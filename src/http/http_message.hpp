#pragma once
// A request as the front and the application sessions see it, and the answer they fill in. The
// network side builds the one and sends the other; nothing here touches a socket.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valdrix {

namespace http = boost::beast::http;

struct TRequeteHttp {
  http::request<http::string_body> message;  // method, target, headers, body as received
  std::string sAdresseClient;                // the peer's IPv4 address

  // Filled from `message` by Preparer.
  std::string sDocument;    // the path, percent-decoded, without the query
  std::vector<std::string> lstParametres;  // "name=value", decoded: query first, then form
  std::string sCorps;       // the raw body; empty when the body was a form
  std::string sFormulaire;  // the form text as received, for an url-encoded body

  // Fills the derived members. Call once the message and the address are set.
  void Preparer();

  http::verb Methode() const { return message.method(); }
  // A header's value, "" when absent.
  std::string_view Entete(http::field champ) const;
  std::string_view Entete(std::string_view nom) const;
};

// An answer made once and sent as it is, many times: the files that never change while the
// program runs. Its header lines are written out already, so that sending it builds nothing.
struct ReponseFixe {
  http::status statut = http::status::ok;
  std::string sEntetes;   // "Name: value\r\n" lines, "Content-Length" included; no "Date"
  bool bExpires = false;  // also "Expires", a year after the moment it is sent
  std::string_view corps;  // bytes that live as long as the program
};

// A regular file opened for reading, and its size as it was when opened. Closes its descriptor
// unless handed on.
class FichierOuvert {
 public:
  FichierOuvert(int fd, std::uint64_t taille) : fd_(fd), taille_(taille) {}
  FichierOuvert(FichierOuvert&& autre) noexcept : fd_(std::exchange(autre.fd_, -1)), taille_(autre.taille_) {}
  FichierOuvert& operator=(FichierOuvert&& autre) noexcept;
  ~FichierOuvert();

  std::uint64_t Taille() const { return taille_; }
  int Descripteur() const { return fd_; }
  // The descriptor, now the caller's.
  int Ceder() { return std::exchange(fd_, -1); }

 private:
  int fd_;
  std::uint64_t taille_;
};

struct TReponseHttp {
  http::response<http::string_body> message;  // status, headers and a text body
  // When set, the body is this file instead of the text.
  std::optional<FichierOuvert> fichier;
  // When set, the answer is this one; `message` then holds only the headers of this request
  // (a cookie it sets).
  const ReponseFixe* fixe = nullptr;
};

// Percent-decoding; "+" becomes a space only when `plusEspace` (form fields). A "%" not
// followed by two hexadecimal digits is kept as it is.
std::string DecoderPourcent(std::string_view texte, bool plusEspace);

// A text safe inside HTML, in an element or a quoted attribute: & < > " ' as entities.
std::string EchapperHTML(std::string_view texte);

// ASCII-only case changes, as the paths and keys of the applications need.
std::string Majuscules(std::string_view texte);
std::string Minuscules(std::string_view texte);
bool EgalSansCasse(std::string_view a, std::string_view b);

// RFC 7231 date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string DateHttp(std::chrono::system_clock::time_point t);
std::string DateHttp(std::int64_t secondesUnix);
// Seconds since 1970 of a date in one of the three forms HTTP accepts (the one above, the
// RFC 850 one and C's asctime one); none when the text is none of them.
std::optional<std::int64_t> LireDateHttp(std::string_view texte);

}  // namespace valdrix
