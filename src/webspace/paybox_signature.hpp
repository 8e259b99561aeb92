#pragma once
// The two signatures of the card payment gateway: the merchant's HMAC over the payment form,
// and the gateway's RSA signature over its notification, which proves that a notification
// comes from the gateway and was not altered on the way.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// HMAC-SHA256 of `message` under the key the gateway issued as hexadecimal text, in upper-case
// hexadecimal (64 digits). Throws std::invalid_argument when the key is not hexadecimal text.
std::string CalculerHMAC256(std::string_view cleHex, std::string_view message);

// The gateway's public key read from a PEM file: its text, or nullopt (logged) when the file
// cannot be read or does not hold an RSA public key of 1024 or 2048 bits.
std::optional<std::string> LireClePubliquePasserelle(const std::filesystem::path& fichier);

// True when `signatureBase64` is the gateway's RSA signature (PKCS#1 v1.5, SHA-1) of `message`
// under the PEM public key `clePem`. Anything that does not read is false.
bool VerifierSignaturePasserelle(const std::string& clePem, std::string_view message,
                                 std::string_view signatureBase64);

}  // namespace valdrix
