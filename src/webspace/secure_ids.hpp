#pragma once
// Identifiers that must not be guessed (web session identifiers, code recovery tokens): drawn
// from the system's cryptographically secure random source and written as a GUID.

#include <cstdint>
#include <string>

namespace valdrix {

// A random (version 4) GUID in upper case without braces: 8-4-4-4-12 hexadecimal digits.
// Throws std::runtime_error when the random source fails.
std::string NouveauGUID();

// A random whole number from 1 to 2^63 - 1. Throws std::runtime_error when the random source
// fails.
std::int64_t NombreAleatoire();

}  // namespace valdrix
