#pragma once
// The text forms in which the browser applications exchange amounts and dates with the server,
// and the small value checks every application shares.

#include "base/amount.hpp"
#include "base/date_time.hpp"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// A whole number written in decimal (spaces around allowed); nullopt for anything else.
std::optional<std::int64_t> LireEntier(std::string_view texte);

// |amount| with up to four decimals and no trailing zeros, "-" in front when negative:
// -12.5, 0, 1234.5678. Unquoted, ready to be a JSON number.
std::string MontantVersTexte(Montant montant);

// Reads an amount the way people type it: "." or "," is the decimal separator, any "-" makes it
// negative, blanks (no-break ones too) and the signs €, £ and $ are dropped ("1 234,5 €" is
// 1234.5). 0 is the answer for a text that does not read: empty, two separators, both "." and
// "," ("1,234.50" could be either), or any letter or other sign ("12 EUR", "1e3"); a caller that
// must tell a typed 0 apart checks the text itself. Decimals beyond the fourth are rounded half
// away from zero.
Montant TexteVersMontant(std::string_view texte);

// "dd-mm-yyyy" or "dd-mm-yyyy hh:nn[:ss]" ("/" also accepted, two-digit years in the 50-year
// window around today). "null" and "" give 0; anything else that does not read gives `maintenant`.
DateHeure TexteVersDate(std::string_view texte, DateHeure maintenant = DateHeure::Maintenant());

// Whole years from `naissance` to `aujourdhui`; 0 for no date or a date not before today.
int CalculerAge(DateHeure naissance, DateHeure aujourdhui = DateHeure::Maintenant());

// The club's e-mail syntax check: plain letters, digits, "-", "." and "_" around one "@", a
// domain of at least four characters whose first "." is neither first nor followed by fewer
// than two characters, and no "..".
bool VerifierEmail(std::string_view adresse);

// "#RRGGBB" of a colour stored as red in the low byte, then green, then blue. A system colour
// (high bit set) is resolved through the standard desktop palette.
std::string CouleurHTML(std::uint32_t couleur);

// Size in bytes, or -1 when the file cannot be read.
std::int64_t TailleFichier(const std::filesystem::path& chemin);

// The whole stream from its start as text: UTF-8 kept, anything else read as Windows-1252.
// An absent stream gives "".
std::string FluxVersTexte(std::istream* flux);

}  // namespace valdrix
