#pragma once
// Texts as people type them at the web space and the kiosks: UTF-8 from the browsers, cut by characters (never
// inside one), upper-cased as the club's programs do for names and codes, and turned into the
// club's 8-bit code page where a digest must match the back office's.

#include <cstddef>
#include <string>
#include <string_view>

namespace valdrix {

// Upper case of ASCII and Latin letters (à..þ, ÿ, œ and the Latin Extended-A pairs); anything
// else, and bytes that are not UTF-8, unchanged.
std::string MajusculesUtf8(std::string_view texte);

// The first `n` characters.
std::string PremiersCaracteres(std::string_view texte, std::size_t n);
// Number of characters.
std::size_t NombreCaracteres(std::string_view texte);

// The text in Windows-1252: characters the code page lacks become "?"; bytes that are not
// UTF-8 are taken as already in the code page.
std::string VersWindows1252(std::string_view texte);

// Every occurrence of `cle` replaced by `valeur`, left to right, replacements not searched again.
std::string RemplacerTout(std::string texte, std::string_view cle, std::string_view valeur);

}  // namespace valdrix
