/*
 * Converts card serials between bytes, hexadecimal text and the 64-bit number that identifies an
 * account's card, and keeps a settable card behind a lock for the test reader.
 */
#include "cardkiosk/card_reader.hpp"

#include <limits>

namespace valdrix::cardkiosk {

std::string TexteSerie(const std::vector<std::uint8_t>& octets) {
  static constexpr char chiffres[] = "0123456789ABCDEF";
  std::string texte;
  texte.reserve(octets.size() * 2);
  for (const std::uint8_t octet : octets) {
    texte += chiffres[octet >> 4];
    texte += chiffres[octet & 0x0F];
  }
  return texte;
}

std::optional<std::int64_t> NumeroCarte(const std::string& serie) {
  if (serie.empty()) return std::nullopt;
  // The largest serial accepted is 7FFFFFFFFFFFFFFF. The test divides before multiplying, since
  // signed overflow is undefined: 8000000000000000 is refused at its last digit.
  constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
  std::int64_t numero = 0;
  for (const char c : serie) {
    int chiffre;
    if (c >= '0' && c <= '9') {
      chiffre = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      chiffre = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      chiffre = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Leading zeros cost nothing: only the value must fit.
    if (numero > (maximum - chiffre) / 16) return std::nullopt;
    numero = numero * 16 + chiffre;
  }
  return numero;
}

// A second call replaces the card, as there is no queue.
void LecteurTest::Poser(const std::string& serie) {
  std::lock_guard verrou(verrou_);
  carte_ = serie;
}

void LecteurTest::Retirer() {
  std::lock_guard verrou(verrou_);
  carte_.reset();
}

std::optional<std::string> LecteurTest::LireSerie() {
  std::lock_guard verrou(verrou_);
  // Returns a copy, so the card stays for the next poll.
  return carte_;
}

}  // namespace valdrix::cardkiosk
