#pragma once
// The card gateway's cryptography, as the tests' stand-in gateway needs it: the merchant's form
// signature (HMAC-SHA256 under a hex key), the gateway's RSA keys and its RSA-SHA1 signature of
// the returned text, and the text encodings around them (base64, URL and form encoding).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix::essai {

// One field of an HTML form, value decoded.
struct ChampFormulaire {
  std::string nom;
  std::string valeur;
  bool operator==(const ChampFormulaire&) const = default;
};
using Champs = std::vector<ChampFormulaire>;

// Upper-case hex HMAC-SHA256 of `message` under the key given as hex text. Throws
// std::invalid_argument for a key that is not hex.
std::string HmacSha256Hex(std::string_view cleHex, std::string_view message);

// "NAME=value" of every field before PBX_HMAC, in order, joined by "&", values raw: what the
// merchant signs.
std::string MessageSigneFormulaire(const Champs& champs);

// True when the form holds a PBX_HMAC equal to the signature of the fields before it.
bool HmacFormulaireValide(const Champs& champs, std::string_view cleHex);

// An RSA key pair of 2048 bits, made at construction.
class CleRsa {
 public:
  CleRsa();
  ~CleRsa();
  CleRsa(CleRsa&&) noexcept;
  CleRsa& operator=(CleRsa&&) noexcept;

  std::string PemPublique() const;
  // Raw RSA PKCS#1 v1.5 signature with SHA-1.
  std::string SignerSha1(std::string_view texte) const;

 private:
  struct Cle;
  std::unique_ptr<Cle> cle_;
};

std::string Base64(std::string_view octets);
std::string DecoderBase64(std::string_view texte);  // throws std::invalid_argument

// Percent-encodes every byte but the unreserved ones (letters, digits, "-._~").
std::string EncoderUrl(std::string_view texte);
// Decodes %XX and, for form bodies, "+" as a space.
std::string DecoderUrl(std::string_view texte, bool plusEstEspace = true);

// An application/x-www-form-urlencoded body and back, order kept.
Champs LireCorpsFormulaire(std::string_view corps);
std::string EcrireCorpsFormulaire(const Champs& champs);

// The value of the first field named `nom`; empty when absent.
std::string Valeur(const Champs& champs, std::string_view nom);

}  // namespace valdrix::essai
