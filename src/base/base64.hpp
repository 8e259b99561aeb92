#pragma once
// Base64 (RFC 4648, with padding) for the bytes the programs exchange as text: enciphered
// settings, signatures.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

std::string EncoderBase64(std::span<const unsigned char> octets);
// The bytes of a padded base64 text; nullopt for a text that is not one.
std::optional<std::vector<unsigned char>> DecoderBase64(std::string_view texte);

}  // namespace valdrix
