#pragma once
// The members' personal codes are stored as digests (CLI_RESERVATION): MD5 of the code in the
// club's 8-bit code page, as 32 upper-case hexadecimal digits. Digests are compared in constant
// time so that the time of an answer says nothing about how close a guess came.

#include <string>
#include <string_view>

namespace valdrix {

// `texte` (UTF-8) in Windows-1252; a character that code page lacks becomes "?".
std::string VersCodePage1252(std::string_view texte);

// MD5 of `texte` in Windows-1252, as 32 upper-case hexadecimal digits.
std::string CalculerMD5(std::string_view texte);

// Whether two texts are equal, in a time that depends only on their lengths.
bool EgalTempsConstant(std::string_view a, std::string_view b);

}  // namespace valdrix
