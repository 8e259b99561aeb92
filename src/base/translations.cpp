/*
 * Holds the interface texts in a table indexed by id and fills it from a language file or from the
 * built-in texts. A locale string is reduced to a language id, the id to a file name, and the file
 * is read whole, converted to UTF-8 and split into "id=text" lines. The process-wide table starts
 * with the built-in texts, so it can be read before a language is loaded; loading empties it
 * first.
 */
#include "base/translations.hpp"

#include "base/log.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace valdrix {

// The table has its full size from the start, so a check against NOMBRE is enough before indexing.
TTraductions::TTraductions() : textes_(NOMBRE) {}

const std::string& TTraductions::operator[](int id) const {
  // Static because the operator returns a reference, which must outlive the call.
  static const std::string vide;
  if (id < 0 || id >= NOMBRE) return vide;
  return textes_[static_cast<std::size_t>(id)];
}

void TTraductions::Definir(int id, std::string texte) {
  if (id >= 0 && id < NOMBRE) textes_[static_cast<std::size_t>(id)] = std::move(texte);
}

void TTraductions::Vider() {
  // Empties the texts but keeps the entries: clearing the vector itself would break the indexing.
  for (auto& t : textes_) t.clear();
}

void TTraductions::RemplirIntegres() {
  for (int id = 0; id < NOMBRE; ++id) textes_[static_cast<std::size_t>(id)] = TexteIntegre(id);
}

TTraductions& Traductions() {
  static TTraductions table = [] {
    TTraductions t;
    t.RemplirIntegres();
    return t;
  }();
  return table;
}

int LangueDepuisLocale(std::string_view locale) {
  // "en_GB.UTF-8" gives "en". A locale without a listed code, such as "C", falls through to
  // French.
  const std::string_view code = locale.substr(0, 2);
  if (code == "ca") return LANGUE_CATALAN;
  if (code == "de") return LANGUE_ALLEMAND;
  if (code == "en") return LANGUE_ANGLAIS;
  if (code == "es") return LANGUE_ESPAGNOL;
  if (code == "it") return LANGUE_ITALIEN;
  if (code == "pt") return LANGUE_PORTUGAIS;
  return LANGUE_FRANCAIS;
}

int LangueUtilisateur() {
  for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* valeur = std::getenv(nom);
    // A variable set to an empty string counts as unset, and the next one is tried.
    if (valeur && *valeur) return LangueDepuisLocale(valeur);
  }
  return LANGUE_FRANCAIS;
}

std::string FichierLangue(int langueId) {
  // The low 10 bits are the primary language, the rest the regional variant: 1036 (0x40C) gives
  // 12, French.
  switch (langueId & 0x3FF) {
    case LANGUE_CATALAN: return "CAT.LNG";
    case LANGUE_ALLEMAND: return "ALL.LNG";
    case LANGUE_ANGLAIS: return "ANG.LNG";
    case LANGUE_ESPAGNOL: return "ESP.LNG";
    case LANGUE_ITALIEN: return "ITA.LNG";
    case LANGUE_PORTUGAIS: return "POR.LNG";
    default: return "FRA.LNG";
  }
}

namespace {

bool EstUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Number of continuation bytes the lead byte calls for. 0xC0 and 0xC1 could only start
    // overlong forms, and nothing above 0xF4 starts a valid sequence.
    int suite = 0;
    if (c < 0x80) suite = 0;
    else if (c >= 0xC2 && c <= 0xDF) suite = 1;
    else if (c >= 0xE0 && c <= 0xEF) suite = 2;
    else if (c >= 0xF0 && c <= 0xF4) suite = 3;
    else return false;
    // A sequence cut off by the end of the text; this check also keeps the reads below in bounds.
    if (i + static_cast<std::size_t>(suite) >= s.size() && suite > 0) return false;
    for (int k = 1; k <= suite; ++k) {
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
        return false;
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are no UTF-8: the JSON
    // writer refuses them, so such a file is read as Windows-1252 like any other non-UTF-8 one.
    if (suite >= 2) {
      const auto s1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && s1 < 0xA0) || (c == 0xED && s1 > 0x9F) || (c == 0xF0 && s1 < 0x90) ||
          (c == 0xF4 && s1 > 0x8F)) {
        return false;
      }
    }
    i += static_cast<std::size_t>(suite) + 1;
  }
  return true;
}

// Writes one to three bytes, which covers code points up to U+FFFF, enough for single bytes and
// the table below. U+20AC becomes E2 82 AC.
void AjouterUtf8(std::string& sortie, char32_t cp) {
  if (cp < 0x80) {
    sortie += static_cast<char>(cp);
  } else if (cp < 0x800) {
    sortie += static_cast<char>(0xC0 | (cp >> 6));
    sortie += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    sortie += static_cast<char>(0xE0 | (cp >> 12));
    sortie += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Windows-1252 differs from Latin-1 only between 0x80 and 0x9F.
constexpr char32_t CP1252_80_9F[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::string VersUtf8(std::string_view octets) {
  // The choice is made for the whole text: a single invalid byte has all of it read as
  // Windows-1252, where 0xE9 becomes C3 A9.
  if (EstUtf8(octets)) return std::string(octets);
  std::string sortie;
  sortie.reserve(octets.size() + octets.size() / 4);
  for (const char ch : octets) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c <= 0x9F) AjouterUtf8(sortie, CP1252_80_9F[c - 0x80]);
    else AjouterUtf8(sortie, c);
  }
  return sortie;
}

void ChargerTraduction(TTraductions& table, int langueId, const std::filesystem::path& racine) {
  table.Vider();
  const auto fichier = racine / "Langue" / FichierLangue(langueId);
  std::vector<std::string> lignes;
  try {
    std::ifstream entree(fichier, std::ios::binary);
    if (entree) {
      std::ostringstream tout;
      tout << entree.rdbuf();
      std::istringstream flux(VersUtf8(tout.str()));
      std::string ligne;
      while (std::getline(flux, ligne)) {
        // The file is opened in binary, so the CR of a CRLF ending is still there.
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        lignes.push_back(std::move(ligne));
      }
    }
  } catch (const std::exception& e) {
    EcrireFichierLog("ChargerTraduction: " + fichier.string() + ": " + e.what());
    // Lines read before the failure are dropped, so that the built-in texts are used rather than
    // half a language.
    lignes.clear();
  }

  if (lignes.size() <= 1) {
    table.RemplirIntegres();
    return;
  }

  int signales = 0;
  // Starts after the header line. Ids the file does not mention stay empty; they do not fall back
  // to the built-in text.
  for (std::size_t n = 1; n < lignes.size(); ++n) {
    const std::string& ligne = lignes[n];
    const auto egal = ligne.find('=');
    if (egal == std::string::npos) continue;
    int id = -1;
    const char* debut = ligne.data();
    // The id must fill everything before the first "=", without blanks. Later "=" signs belong to
    // the text: "12=a=b" sets text 12 to "a=b".
    const auto [ptr, ec] = std::from_chars(debut, debut + egal, id);
    if (ec != std::errc() || ptr != debut + egal || id < 0 || id >= TTraductions::NOMBRE) {
      // A damaged line loses one text, never the others: report it and go on.
      if (signales++ < 10) {
        EcrireFichierLog("ChargerTraduction: " + fichier.filename().string() + " line " +
                         std::to_string(n + 1) + ": id is not a number from 0 to 7500");
      }
      continue;
    }
    table.Definir(id, ligne.substr(egal + 1));
  }
}

void ChargerTraduction(int langueId, const std::filesystem::path& racine) {
  ChargerTraduction(Traductions(), langueId, racine);
}

}  // namespace valdrix
