/*
 * Turns a code typed as UTF-8 into the digest text used for comparison: conversion to the 8-bit
 * page, MD5 over those bytes, then hexadecimal digits. The conversion comes first because an
 * accented letter has other bytes in UTF-8 and would give another digest.
 */
#include "kiosk/code_digest.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace valdrix {

namespace {

struct FermerIconv {
  void operator()(iconv_t c) const { iconv_close(c); }
};

// Length of the character at `debut`: its whole UTF-8 sequence, or 1 for a stray byte.
std::size_t LongueurCaractere(const char* debut, std::size_t reste) {
  const auto octet = static_cast<unsigned char>(debut[0]);
  // The lead byte announces the length, and the loop below checks the bytes that follow: C3 A9
  // counts as 2, but C3 41 as 1, so that the 41 is still converted.
  const std::size_t n = octet >= 0xF0 && octet <= 0xF4 ? 4 : octet >= 0xE0 ? 3 : octet >= 0xC2 ? 2 : 1;
  if (n > reste) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(debut[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::string VersCodePage1252(std::string_view texte) {
  const iconv_t brut = iconv_open("WINDOWS-1252", "UTF-8");
  // iconv_open reports failure as -1 and not as null, so the test comes before the unique_ptr
  // takes the handle.
  if (brut == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: WINDOWS-1252 indisponible");
  std::unique_ptr<std::remove_pointer_t<iconv_t>, FermerIconv> conversion(brut);

  std::string sortie;
  sortie.reserve(texte.size());
  std::string entree(texte);
  char* lu = entree.data();
  std::size_t reste = entree.size();
  std::array<char, 256> tampon{};
  while (reste > 0) {
    char* ecrit = tampon.data();
    std::size_t place = tampon.size();
    const std::size_t r = iconv(conversion.get(), &lu, &reste, &ecrit, &place);
    // iconv moves lu and reste past what it converted even when it stops early, so that output is
    // kept before the error is looked at. E2BIG only means that the buffer is full. For "A→B", "A"
    // is kept, the three bytes of the arrow become one "?" and "B" follows: "A?B".
    sortie.append(tampon.data(), static_cast<std::size_t>(ecrit - tampon.data()));
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A character outside the code page, or bytes that are not UTF-8: one "?" and go on.
    sortie += '?';
    const std::size_t saut = LongueurCaractere(lu, reste);
    lu += saut;
    reste -= saut;
  }
  return sortie;
}

std::string CalculerMD5(std::string_view texte) {
  const std::string octets = VersCodePage1252(texte);
  std::array<unsigned char, EVP_MAX_MD_SIZE> empreinte{};
  unsigned int longueur = 0;
  if (EVP_Digest(octets.data(), octets.size(), empreinte.data(), &longueur, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 indisponible");
  }
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string resultat;
  resultat.reserve(2 * longueur);
  for (unsigned int i = 0; i < longueur; ++i) {
    // High half first: byte 3F gives "3F", and the 16 bytes of MD5 give 32 digits.
    resultat += HEX[empreinte[i] >> 4];
    resultat += HEX[empreinte[i] & 0x0F];
  }
  return resultat;
}

bool EgalTempsConstant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace valdrix
