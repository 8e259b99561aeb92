#include "base/base64.hpp"

#include <openssl/evp.h>

namespace valdrix {

std::string EncoderBase64(std::span<const unsigned char> octets) {
  std::string texte(4 * ((octets.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texte.data()), octets.data(),
                                static_cast<int>(octets.size()));
  texte.resize(static_cast<std::size_t>(n));
  return texte;
}

std::optional<std::vector<unsigned char>> DecoderBase64(std::string_view texte) {
  if (texte.empty() || texte.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> octets(texte.size() / 4 * 3);
  const int n = EVP_DecodeBlock(octets.data(), reinterpret_cast<const unsigned char*>(texte.data()),
                                static_cast<int>(texte.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t taille = static_cast<std::size_t>(n);
  if (texte.back() == '=') --taille;
  if (texte[texte.size() - 2] == '=') --taille;
  octets.resize(taille);
  return octets;
}

}  // namespace valdrix
