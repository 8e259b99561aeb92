#include "db/personal_code.hpp"

#include "db/typed_text.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace valdrix {
namespace {

using Empreinte = std::array<unsigned char, EVP_MAX_MD_SIZE>;

unsigned int Digest(std::string_view octets, Empreinte& sortie, const EVP_MD* algorithme) {
  unsigned int taille = 0;
  if (EVP_Digest(octets.data(), octets.size(), sortie.data(), &taille, algorithme, nullptr) != 1) {
    throw std::runtime_error("EVP_Digest");
  }
  return taille;
}

}  // namespace

std::string MD5Texte(std::string_view texte) {
  Empreinte md{};
  const unsigned int taille = Digest(VersWindows1252(texte), md, EVP_md5());
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string resultat;
  resultat.reserve(2 * taille);
  for (unsigned int i = 0; i < taille; ++i) {
    resultat += HEX[md[i] >> 4];
    resultat += HEX[md[i] & 0x0F];
  }
  return resultat;
}

bool CodesEgaux(std::string_view a, std::string_view b) {
  // Both sides are brought to one fixed length first, so neither the place of the first
  // difference nor the lengths show in the time taken.
  Empreinte da{};
  Empreinte db{};
  const unsigned int n = Digest(a, da, EVP_sha256());
  Digest(b, db, EVP_sha256());
  return CRYPTO_memcmp(da.data(), db.data(), n) == 0;
}

bool CodeCorrespond(std::string_view stockeMajuscules, std::string_view code, bool bClairAccepte) {
  if (code.empty()) return false;
  const std::string majuscules = MajusculesUtf8(code);
  // Every comparison runs, whichever matches: the time does not tell which form is stored.
  const bool empreinteMajuscules = CodesEgaux(stockeMajuscules, MD5Texte(majuscules));
  const bool empreinteTelle = CodesEgaux(stockeMajuscules, MD5Texte(code));
  // A stored digest is never compared as a clear code: knowing the digest is not knowing the
  // code.
  const bool clair = CodesEgaux(stockeMajuscules, majuscules) && !EstEmpreinte(stockeMajuscules);
  return empreinteMajuscules || empreinteTelle || (bClairAccepte && clair);
}

bool EstEmpreinte(std::string_view texte) {
  if (texte.size() != 32) return false;
  for (const char c : texte) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

}  // namespace valdrix
