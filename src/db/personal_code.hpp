#pragma once
// Personal codes as the club database keeps them: the MD5 digest of the code (in Windows-1252,
// as the back office computes it), 32 upper-case hexadecimal digits. Codes and digests are
// compared in constant time.

#include <string>
#include <string_view>

namespace valdrix {

// The digest of a text: 32 upper-case hexadecimal digits.
std::string MD5Texte(std::string_view texte);

// Equality of two codes or digests that takes the same time wherever they differ (and whatever
// their lengths).
bool CodesEgaux(std::string_view a, std::string_view b);

// Whether `code` (as typed) opens a record whose stored value, upper-cased, is `stockeMajuscules`:
// the digest of the upper-case code or of the code as typed, or (`bClairAccepte`, older records)
// the code itself in clear, case ignored (never when what is stored is a digest).
bool CodeCorrespond(std::string_view stockeMajuscules, std::string_view code, bool bClairAccepte);

// Whether a text already is a digest (32 hexadecimal digits).
bool EstEmpreinte(std::string_view texte);

}  // namespace valdrix
