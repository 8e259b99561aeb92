/*
 * Signs and checks form fields with an HMAC, signs text with an RSA key, and converts between raw
 * bytes and their hex, base64 and URL forms. A form body is split and decoded into ordered fields,
 * from which the signed text is rebuilt, hashed and compared with the signature the form carries.
 * Field order therefore has to survive every step. Only CleRsa holds state; the other functions
 * depend on their arguments alone. Malformed hex or base64 raises std::invalid_argument, and a
 * failing OpenSSL call in the signing code raises std::runtime_error.
 */
#include "support/gateway_signing.hpp"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace valdrix::essai {

namespace {

// These deleters let unique_ptr release OpenSSL objects, so that the exceptions thrown below leak
// nothing.
struct LibererCle {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct LibererContexte {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct LibererBio {
  void operator()(BIO* p) const { BIO_free(p); }
};

// Returns -1 for anything but a hex digit; DecoderHex turns that into an exception, while
// DecoderUrl keeps the text as it is.
int ValeurHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts both cases: "4aF0" gives the two bytes 0x4A and 0xF0. An empty text gives an empty
// string.
std::string DecoderHex(std::string_view hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("hex text of odd length");
  std::string octets;
  octets.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int fort = ValeurHex(hex[i]);
    const int faible = ValeurHex(hex[i + 1]);
    if (fort < 0 || faible < 0) throw std::invalid_argument("not a hex text");
    octets.push_back(static_cast<char>(fort * 16 + faible));
  }
  return octets;
}

std::string HexMajuscules(const unsigned char* octets, std::size_t n) {
  static constexpr char chiffres[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // High half first, with leading zeros kept: the byte 0x0A gives "0A".
    hex.push_back(chiffres[octets[i] >> 4]);
    hex.push_back(chiffres[octets[i] & 0x0F]);
  }
  return hex;
}

[[noreturn]] void EchecOpenSsl(const char* quoi) { throw std::runtime_error(std::string("OpenSSL: ") + quoi); }

}  // namespace

std::string HmacSha256Hex(std::string_view cleHex, std::string_view message) {
  // The HMAC key is the decoded bytes, not the hex characters.
  const std::string cle = DecoderHex(cleHex);
  unsigned char resultat[EVP_MAX_MD_SIZE];
  std::size_t longueur = 0;
  // Returns null on failure. On success `longueur` is 32 for SHA-256, which makes 64 hex
  // characters.
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, cle.data(), cle.size(),
                 reinterpret_cast<const unsigned char*>(message.data()), message.size(), resultat,
                 sizeof resultat, &longueur)) {
    EchecOpenSsl("HMAC-SHA256");
  }
  return HexMajuscules(resultat, longueur);
}

std::string MessageSigneFormulaire(const Champs& champs) {
  std::string message;
  for (const auto& champ : champs) {
    // Stops at the first PBX_HMAC, so fields after it are not covered by the signature. Fields
    // A=1, B="x y", PBX_HMAC give "A=1&B=x y", with the space left unencoded.
    if (champ.nom == "PBX_HMAC") break;
    if (!message.empty()) message += '&';
    message += champ.nom + "=" + champ.valeur;
  }
  return message;
}

bool HmacFormulaireValide(const Champs& champs, std::string_view cleHex) {
  // Takes the first PBX_HMAC, the same one at which MessageSigneFormulaire stops. A missing and an
  // empty signature are both refused before the key is decoded.
  const std::string recu = Valeur(champs, "PBX_HMAC");
  if (recu.empty()) return false;
  const std::string attendu = HmacSha256Hex(cleHex, MessageSigneFormulaire(champs));
  // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides; its duration does not depend on where they differ. The expected text is upper case, so
  // a signature in lower-case hex is refused.
  return recu.size() == attendu.size() && CRYPTO_memcmp(recu.data(), attendu.data(), recu.size()) == 0;
}

// Defined here so that the header needs no OpenSSL types.
struct CleRsa::Cle {
  std::unique_ptr<EVP_PKEY, LibererCle> paire;
};

CleRsa::CleRsa() : cle_(std::make_unique<Cle>()) {
  cle_->paire.reset(EVP_RSA_gen(2048));
  if (!cle_->paire) EchecOpenSsl("RSA key generation");
}
// The destructor and the moves are defaulted here, where Cle is complete, as unique_ptr must be
// able to delete it. A moved-from CleRsa holds no key and must not be asked for its PEM or a
// signature.
CleRsa::~CleRsa() = default;
CleRsa::CleRsa(CleRsa&&) noexcept = default;
CleRsa& CleRsa::operator=(CleRsa&&) noexcept = default;

std::string CleRsa::PemPublique() const {
  std::unique_ptr<BIO, LibererBio> bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio_PUBKEY(bio.get(), cle_->paire.get())) EchecOpenSsl("public key PEM");
  char* donnees = nullptr;
  // The pointer leads into the BIO's own memory, so the text is copied before `bio` is released.
  const long n = BIO_get_mem_data(bio.get(), &donnees);
  return std::string(donnees, static_cast<std::size_t>(n));
}

std::string CleRsa::SignerSha1(std::string_view texte) const {
  std::unique_ptr<EVP_MD_CTX, LibererContexte> ctx(EVP_MD_CTX_new());
  std::size_t longueur = 0;
  // The first EVP_DigestSign has no output buffer and only reports the largest size the signature
  // can take: 256 bytes for a 2048-bit key.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, cle_->paire.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &longueur, reinterpret_cast<const unsigned char*>(texte.data()),
                     texte.size()) != 1) {
    EchecOpenSsl("RSA-SHA1 signature");
  }
  std::string signature(longueur, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &longueur,
                     reinterpret_cast<const unsigned char*>(texte.data()), texte.size()) != 1) {
    EchecOpenSsl("RSA-SHA1 signature");
  }
  // The second call sets the length really written, which may be below the announced maximum.
  signature.resize(longueur);
  return signature;
}

std::string Base64(std::string_view octets) {
  // Every group of up to three bytes becomes four characters, plus one for the NUL that
  // EVP_EncodeBlock adds. Four bytes give 4 * ((4 + 2) / 3) + 1 = 9, and the resize below then
  // drops the NUL to leave 8.
  std::string texte(4 * ((octets.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texte.data()),
                                reinterpret_cast<const unsigned char*>(octets.data()),
                                static_cast<int>(octets.size()));
  texte.resize(static_cast<std::size_t>(n));
  return texte;
}

std::string DecoderBase64(std::string_view texte) {
  if (texte.size() % 4 != 0) throw std::invalid_argument("base64 text of bad length");
  std::string octets(texte.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(octets.data()),
                                reinterpret_cast<const unsigned char*>(texte.data()), static_cast<int>(texte.size()));
  if (n < 0) throw std::invalid_argument("not a base64 text");
  // The block decoder counts the padding as zero bytes.
  std::size_t longueur = static_cast<std::size_t>(n);
  // "TQ==" decodes to three bytes; its two "=" bring the length back to one, the letter "M".
  for (std::size_t i = texte.size(); i > 0 && texte[i - 1] == '='; --i) --longueur;
  octets.resize(longueur);
  return octets;
}

std::string EncoderUrl(std::string_view texte) {
  static constexpr char chiffres[] = "0123456789ABCDEF";
  std::string encode;
  for (const char c : texte) {
    // A plain char may be negative for bytes above 127, and the shift below would then give an
    // index outside the digit table.
    const auto o = static_cast<unsigned char>(c);
    if ((o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-' || o == '.' ||
        o == '_' || o == '~') {
      encode.push_back(c);
    } else {
      // A space becomes "%20", not "+", and "é" in UTF-8 becomes "%C3%A9".
      encode.push_back('%');
      encode.push_back(chiffres[o >> 4]);
      encode.push_back(chiffres[o & 0x0F]);
    }
  }
  return encode;
}

// One pass with no second reading of the output: "%2B" gives a plus sign that is not then turned
// into a space.
std::string DecoderUrl(std::string_view texte, bool plusEstEspace) {
  std::string decode;
  decode.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c == '+' && plusEstEspace) {
      decode.push_back(' ');
    } else if (c == '%' && i + 2 < texte.size() && ValeurHex(texte[i + 1]) >= 0 && ValeurHex(texte[i + 2]) >= 0) {
      decode.push_back(static_cast<char>(ValeurHex(texte[i + 1]) * 16 + ValeurHex(texte[i + 2])));
      i += 2;
    } else {
      // A "%" without two hex digits after it is kept as it is, so "100%" comes back unchanged and
      // nothing is thrown.
      decode.push_back(c);
    }
  }
  return decode;
}

Champs LireCorpsFormulaire(std::string_view corps) {
  Champs champs;
  while (!corps.empty()) {
    const auto fin = corps.find('&');
    // Pairs are cut before they are decoded, so an encoded "%26" or "%3D" stays part of its name
    // or value. "a=1&&b&c=x=y" gives a="1", b="" and c="x=y": empty pairs are skipped, and only
    // the first "=" separates.
    const std::string_view paire = corps.substr(0, fin);
    if (!paire.empty()) {
      const auto egal = paire.find('=');
      champs.push_back({DecoderUrl(paire.substr(0, egal)),
                        egal == std::string_view::npos ? std::string() : DecoderUrl(paire.substr(egal + 1))});
    }
    if (fin == std::string_view::npos) break;
    corps.remove_prefix(fin + 1);
  }
  return champs;
}

std::string EcrireCorpsFormulaire(const Champs& champs) {
  std::string corps;
  for (const auto& champ : champs) {
    if (!corps.empty()) corps += '&';
    // Both parts are encoded, so a "&" or "=" within them cannot be taken for a separator, and
    // LireCorpsFormulaire returns the same fields.
    corps += EncoderUrl(champ.nom) + "=" + EncoderUrl(champ.valeur);
  }
  return corps;
}

// An absent field and an empty one look the same to the caller.
std::string Valeur(const Champs& champs, std::string_view nom) {
  for (const auto& champ : champs) {
    if (champ.nom == nom) return champ.valeur;
  }
  return {};
}

}  // namespace valdrix::essai
