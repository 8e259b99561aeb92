/*
 * Draws bytes from OpenSSL's RAND_bytes and shapes them into a positive number or a GUID; a failed
 * draw throws instead of yielding a predictable identifier.
 */
#include "webspace/secure_ids.hpp"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace valdrix {

namespace {

template <std::size_t N>
std::array<unsigned char, N> OctetsAleatoires() {
  std::array<unsigned char, N> octets{};
  if (RAND_bytes(octets.data(), static_cast<int>(octets.size())) != 1) {
    throw std::runtime_error("RAND_bytes: source aléatoire indisponible");
  }
  return octets;
}

}  // namespace

std::int64_t NombreAleatoire() {
  for (;;) {
    std::uint64_t n = 0;
    for (const unsigned char o : OctetsAleatoires<8>()) n = (n << 8) | o;
    // Clearing the top bit keeps the signed result from being negative; a draw of 0 is thrown away
    // and repeated.
    n &= 0x7FFFFFFFFFFFFFFFULL;
    if (n != 0) return static_cast<std::int64_t>(n);
  }
}

std::string NouveauGUID() {
  std::array<unsigned char, 16> octets = OctetsAleatoires<16>();
  // Fixes the version and variant bits: 0xB7 becomes 0x47 here, and 0xF3 in byte 8 becomes 0xB3.
  octets[6] = static_cast<unsigned char>((octets[6] & 0x0F) | 0x40);
  octets[8] = static_cast<unsigned char>((octets[8] & 0x3F) | 0x80);
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string guid;
  guid.reserve(36);
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
    guid += HEX[octets[i] >> 4];
    guid += HEX[octets[i] & 0x0F];
  }
  return guid;
}

}  // namespace valdrix
