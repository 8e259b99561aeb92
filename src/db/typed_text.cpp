/*
 * Handles UTF-8 text by character instead of by byte: upper case, cutting, counting and conversion
 * to Windows-1252. The loops share one pattern: `Decoder` reads the character at a byte offset,
 * and the offset moves on by its length, or by one byte where the sequence is malformed. Malformed
 * bytes are kept as they are, so no input is refused. `RemplacerTout` stands apart and works on
 * plain bytes.
 */
#include "db/typed_text.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace valdrix {
namespace {

// One decoded character: its code point and its length in bytes; nullopt for a byte that does
// not start a well-formed sequence.
struct Caractere {
  char32_t point;
  std::size_t longueur;
};

// `i` must be inside the text, which the callers' loop conditions ensure. The bytes C3 A9 give n =
// 2 and a first part of 3, then (3 << 6) | 0x29 = 0xE9.
std::optional<Caractere> Decoder(std::string_view t, std::size_t i) {
  // Plain `char` may be signed; without the cast, bytes from 0x80 up could turn negative and pass
  // for ASCII.
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = octet(i);
  if (c < 0x80) return Caractere{c, 1};
  std::size_t n = 0;
  char32_t point = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    point = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    point = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    point = c & 0x07;
  } else {
    return std::nullopt;
  }
  // Has to come before the loop, which would otherwise read past the end when the text stops in
  // mid-sequence.
  if (i + n > t.size()) return std::nullopt;
  for (std::size_t k = 1; k < n; ++k) {
    if ((octet(i + k) & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (octet(i + k) & 0x3F);
  }
  // Indexed by sequence length, to refuse a character written with more bytes than it needs: C0 AF
  // decodes to 0x2F, below the 0x80 that two bytes require. Surrogates and points above 0x10FFFF
  // are refused as well.
  static constexpr std::array<char32_t, 5> MINIMUM{0, 0, 0x80, 0x800, 0x10000};
  if (point < MINIMUM[n] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Caractere{point, n};
}

void Encoder(char32_t p, std::string& sortie) {
  if (p < 0x80) {
    sortie += static_cast<char>(p);
  } else if (p < 0x800) {
    sortie += static_cast<char>(0xC0 | (p >> 6));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  } else if (p < 0x10000) {
    sortie += static_cast<char>(0xE0 | (p >> 12));
    sortie += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (p >> 18));
    sortie += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  }
}

// Covers ASCII, Latin-1 and Latin Extended-A; other scripts come back unchanged. The mappings keep
// the encoded length, so the upper-case text has as many bytes as the original.
char32_t Majuscule(char32_t p) {
  if (p >= U'a' && p <= U'z') return p - 0x20;
  // 0xF7 is the division sign; 0x20 below it is the multiplication sign, not its capital.
  if (p >= 0xE0 && p <= 0xFE && p != 0xF7) return p - 0x20;
  if (p == 0xFF) return 0x178;
  // Latin Extended-A: upper case first in 0100..0137 and 014A..0177, second in 0139..0148 and
  // 0179..017E.
  if ((p >= 0x100 && p <= 0x137) || (p >= 0x14A && p <= 0x177)) return (p % 2 == 1) ? p - 1 : p;
  // Parity picks the lower-case letter of each pair: 0x17E is even and becomes 0x17D, while in the
  // ranges above 0x153 is odd and becomes 0x152.
  if ((p >= 0x139 && p <= 0x148) || (p >= 0x179 && p <= 0x17E)) return (p % 2 == 0) ? p - 1 : p;
  return p;
}

// Windows-1252 bytes 0x80..0x9F and the characters they stand for (0 where the code page has
// none).
constexpr std::array<char32_t, 32> CP1252_80{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Zero is answered by the first test, so it cannot match the table's empty slots. Points 0x80 to
// 0x9F are not code-page bytes and end as '?', like other characters the page lacks.
char Octet1252(char32_t p) {
  if (p < 0x80 || (p >= 0xA0 && p <= 0xFF)) return static_cast<char>(p);
  for (std::size_t i = 0; i < CP1252_80.size(); ++i) {
    if (CP1252_80[i] == p) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string MajusculesUtf8(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto c = Decoder(texte, i);
    if (!c) {
      sortie += texte[i++];
      continue;
    }
    Encoder(Majuscule(c->point), sortie);
    i += c->longueur;
  }
  return sortie;
}

// The cut falls between characters: the first 2 of "été" take 3 bytes. A text shorter than `n`
// comes back whole, and a malformed byte counts as one character, as in `NombreCaracteres`.
std::string PremiersCaracteres(std::string_view texte, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t compte = 0; i < texte.size() && compte < n; ++compte) {
    const auto c = Decoder(texte, i);
    i += c ? c->longueur : 1;
  }
  return std::string(texte.substr(0, i));
}

// Counts code points, so a letter followed by a combining accent counts as two.
std::size_t NombreCaracteres(std::string_view texte) {
  std::size_t compte = 0;
  for (std::size_t i = 0; i < texte.size(); ++compte) {
    const auto c = Decoder(texte, i);
    i += c ? c->longueur : 1;
  }
  return compte;
}

std::string VersWindows1252(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto c = Decoder(texte, i);
    if (!c) {
      // A lone 0xE9 at the end of a text already in Windows-1252 is malformed UTF-8 and passes
      // through unchanged.
      sortie += texte[i++];
      continue;
    }
    sortie += Octet1252(c->point);
    i += c->longueur;
  }
  return sortie;
}

std::string RemplacerTout(std::string texte, std::string_view cle, std::string_view valeur) {
  // An empty key matches at any position, so the loop below would never end.
  if (cle.empty()) return texte;
  // The search resumes after the inserted value, so a value containing the key is not replaced
  // again: "a" to "aa" ends after one pass.
  for (auto pos = texte.find(cle); pos != std::string::npos; pos = texte.find(cle, pos + valeur.size())) {
    texte.replace(pos, cle.size(), valeur);
  }
  return texte;
}

}  // namespace valdrix
