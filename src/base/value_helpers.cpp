/*
 * Converts amounts, dates, whole numbers, colours and streams between their stored and text forms,
 * and makes small checks on ages, e-mail addresses and file sizes. Amounts are handled as integer
 * counts of ten-thousandths, so no floating point takes part. Dates go from TexteVersDate, which
 * unifies the separators, to LireDate, which splits them with Nombres. Text that cannot be read
 * yields a neutral or default value instead of an exception.
 */
#include "base/value_helpers.hpp"

#include "base/json_helpers.hpp"
#include "base/translations.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace valdrix {

std::optional<std::int64_t> LireEntier(std::string_view texte) {
  while (!texte.empty() && texte.front() == ' ') texte.remove_prefix(1);
  while (!texte.empty() && texte.back() == ' ') texte.remove_suffix(1);
  if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
  std::int64_t valeur = 0;
  const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  // `fin` must reach the end, so "12 3" and "12a" are refused; `ec` reports a number too large for
  // 64 bits.
  if (texte.empty() || ec != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return valeur;
}

std::string MontantVersTexte(Montant montant) {
  const std::int64_t n = montant.DixMilliemes();
  // The magnitude as unsigned so that the most negative value has one too.
  const std::uint64_t absolu = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // -12.5 is stored as -125000: the magnitude gives 12 units and 5000 left over, printed "5000",
  // cut to "5", and the sign is put back last.
  std::string texte = std::to_string(absolu / Montant::ECHELLE);
  std::uint64_t decimales = absolu % Montant::ECHELLE;
  if (decimales != 0) {
    char tampon[5];
    // Padded to four digits because the leading zeros count: 0.05 leaves 500, written "0500" and
    // cut to "05". As the value is not zero, the loop that strips zeros stops before the view is
    // empty.
    std::snprintf(tampon, sizeof tampon, "%04llu", static_cast<unsigned long long>(decimales));
    std::string_view d(tampon, 4);
    while (d.back() == '0') d.remove_suffix(1);
    texte += '.';
    texte += d;
  }
  if (n < 0) texte.insert(texte.begin(), '-');
  return texte;
}

namespace {

// What people type around an amount without changing it: blanks (the non-breaking ones are the
// thousands separator of French formatting) and currency signs, in UTF-8.
constexpr std::string_view ACCESSOIRES_MONTANT[] = {
    " ", "\t", "\xC2\xA0" /* no-break space */, "\xE2\x80\xAF" /* narrow no-break space */,
    "\xE2\x82\xAC" /* euro */, "\xC2\xA3" /* pound */, "$"};

}  // namespace

Montant TexteVersMontant(std::string_view texte) {
  bool negatif = false;
  bool avecPoint = false;
  bool avecVirgule = false;
  std::string chiffres;
  while (!texte.empty()) {
    const char c = texte.front();
    if (c >= '0' && c <= '9') {
      chiffres += c;
    } else if (c == '.' || c == ',') {
      (c == '.' ? avecPoint : avecVirgule) = true;
      // Both separators are stored as "."; the two flags remember which were typed.
      chiffres += '.';
    } else if (c == '-') {
      // The position of the sign does not matter: "12-" reads as -12.
      negatif = true;
    } else {
      const auto accessoire =
          std::find_if(std::begin(ACCESSOIRES_MONTANT), std::end(ACCESSOIRES_MONTANT),
                       [&](std::string_view a) { return texte.substr(0, a.size()) == a; });
      // A letter or any other sign: whatever the text is, it is not an amount to guess at.
      if (accessoire == std::end(ACCESSOIRES_MONTANT)) return {};
      // Removes the whole UTF-8 sequence; dropping one byte would leave a fragment that matches
      // nothing.
      texte.remove_prefix(accessoire->size());
      continue;
    }
    texte.remove_prefix(1);
  }
  // "1,234.50" and "1.234,50" mean the same to their writers and opposite things to a reader.
  if (avecPoint && avecVirgule) return {};
  const auto point = chiffres.find('.');
  // Rejects a text without digits or separator, a lone separator, and a repeated one as in
  // "1,234,567".
  if (chiffres.empty() || chiffres == "." ||
      (point != std::string::npos && chiffres.find('.', point + 1) != std::string::npos)) {
    return {};
  }
  // Empty for ".5", which then reads as 0 units and 5000 ten-thousandths.
  const std::string entier = chiffres.substr(0, point);
  std::string decimales = point == std::string::npos ? std::string() : chiffres.substr(point + 1);

  // One unit below the limit, which leaves room for the fraction and the rounding so that the sum
  // below cannot overflow.
  constexpr std::int64_t MAX_UNITES = std::numeric_limits<std::int64_t>::max() / Montant::ECHELLE - 1;
  std::int64_t unites = 0;
  if (!entier.empty()) {
    const auto [fin, ec] = std::from_chars(entier.data(), entier.data() + entier.size(), unites);
    if (ec != std::errc() || unites > MAX_UNITES) return {};
  }
  // Must look at the fifth decimal before resize cuts it off. 1.23456 keeps 2345 and rounds up to
  // 1.2346; 0.99995 carries into the units and gives 1. The sign is applied afterwards, so
  // negative amounts round away from zero as well.
  bool arrondirHaut = decimales.size() > 4 && decimales[4] >= '5';
  // Cuts or pads to exactly four digits: "5" becomes "5000".
  decimales.resize(4, '0');
  std::int64_t fraction = 0;
  std::from_chars(decimales.data(), decimales.data() + 4, fraction);
  std::int64_t n = unites * Montant::ECHELLE + fraction + (arrondirHaut ? 1 : 0);
  return Montant::DepuisDixMilliemes(negatif ? -n : n);
}

namespace {

// Splits `texte` at `separateur` into whole numbers; nullopt when a piece is not one.
std::optional<std::vector<int>> Nombres(std::string_view texte, char separateur) {
  std::vector<int> nombres;
  while (true) {
    const auto pos = texte.find(separateur);
    const std::string_view morceau = texte.substr(0, pos);
    int valeur = 0;
    const auto [fin, ec] = std::from_chars(morceau.data(), morceau.data() + morceau.size(), valeur);
    // An empty piece, as in "1//2", fails the whole text, and so does one longer than four
    // characters.
    if (morceau.empty() || morceau.size() > 4 || ec != std::errc() ||
        fin != morceau.data() + morceau.size()) {
      return std::nullopt;
    }
    nombres.push_back(valeur);
    if (pos == std::string_view::npos) return nombres;
    texte.remove_prefix(pos + 1);
  }
}

std::optional<DateHeure> LireDate(std::string_view texte, DateHeure maintenant) {
  const auto espace = texte.find(' ');
  const std::string_view partieDate = texte.substr(0, espace);
  std::string_view partieHeure =
      espace == std::string_view::npos ? std::string_view() : Rogner(texte.substr(espace + 1));

  const auto date = Nombres(partieDate, '/');
  // Day and month are required; without a year the current one is used.
  if (!date || date->size() < 2 || date->size() > 3) return std::nullopt;
  const DateDecomposee aujourdhui = maintenant.Decomposer();
  DateDecomposee d;
  d.jour = (*date)[0];
  d.mois = (*date)[1];
  d.annee = aujourdhui.annee;
  if (date->size() == 3) {
    d.annee = (*date)[2];
    // Counts the characters typed for the year, not its value: "0030" is kept as the year 30,
    // while "30" goes through the window.
    const std::size_t chiffresAnnee = partieDate.size() - partieDate.rfind('/') - 1;
    if (chiffresAnnee <= 2) {
      // Two-digit years fall in the fifty years around today.
      const int base = aujourdhui.annee - 50;
      // With today in 2020 the base is 1970. 75 becomes 1975 and stays; 30 becomes 1930, below the
      // base, and moves to 2030.
      d.annee += base / 100 * 100;
      if (d.annee < base) d.annee += 100;
    }
  }
  // Without a time part the fields for it keep the defaults of DateDecomposee.
  if (!partieHeure.empty()) {
    std::string_view millis;
    if (const auto p = partieHeure.find('.'); p != std::string_view::npos) {
      millis = partieHeure.substr(p + 1);
      partieHeure = partieHeure.substr(0, p);
    }
    const auto heure = Nombres(partieHeure, ':');
    if (!heure || heure->size() < 2 || heure->size() > 3) return std::nullopt;
    d.heure = (*heure)[0];
    d.minute = (*heure)[1];
    d.seconde = heure->size() == 3 ? (*heure)[2] : 0;
    if (!millis.empty()) {
      // Nombres is reused for its checks; a ":" here would give a second number and be refused.
      const auto ms = Nombres(millis, ':');
      if (!ms || ms->size() != 1) return std::nullopt;
      d.milliseconde = (*ms)[0];
    }
  }
  return DateHeure::Composer(d);
}

}  // namespace

DateHeure TexteVersDate(std::string_view texte, DateHeure maintenant) {
  if (texte.empty() || texte == "null") return DateHeure();
  std::string s(Rogner(texte));
  for (char& c : s) {
    // LireDate splits on "/" only.
    if (c == '-') c = '/';
  }
  return LireDate(s, maintenant).value_or(maintenant);
}

int CalculerAge(DateHeure naissance, DateHeure aujourdhui) {
  if (naissance.Jours() <= 0 || naissance.Jour() >= aujourdhui.Jour()) return 0;
  const DateDecomposee n = naissance.Decomposer();
  const DateDecomposee a = aujourdhui.Decomposer();
  int age = a.annee - n.annee;
  // One year less until the birthday is reached: born on 20 June 2000, a person is 19 on 19 June
  // 2020. Someone born on 29 February gains the year on 1 March in a common year.
  if (a.mois < n.mois || (a.mois == n.mois && a.jour < n.jour)) --age;
  return age;
}

bool VerifierEmail(std::string_view adresse) {
  // Splits at the first "@"; a second one lands in the domain, where `permis` refuses it.
  const auto arobase = adresse.find('@');
  if (arobase == std::string_view::npos || adresse.find("..") != std::string_view::npos) {
    return false;
  }
  const std::string_view local = adresse.substr(0, arobase);
  const std::string_view domaine = adresse.substr(arobase + 1);
  if (local.empty() || domaine.size() < 4) return false;
  // Only the first dot is examined; a domain with no dot passes this test.
  if (const auto point = domaine.find('.'); point != std::string_view::npos) {
    if (point == 0 || domaine.size() - point - 1 < 2) return false;
  }
  auto permis = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
  };
  for (const std::string_view partie : {local, domaine}) {
    for (const char c : partie) {
      if (!permis(c)) return false;
    }
  }
  return true;
}

std::string CouleurHTML(std::uint32_t couleur) {
  // The classic desktop palette by system colour index, as 0xRRGGBB.
  static constexpr std::array<std::uint32_t, 31> SYSTEME = {
      0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
      0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
      0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
      0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
  unsigned rouge, vert, bleu;
  if (couleur & 0x80000000u) {
    // The low byte is an index into the palette: 0x8000000D selects entry 13 and gives "#0078D7".
    // An index past the table gives black.
    const std::uint32_t index = couleur & 0xFFu;
    const std::uint32_t rgb = index < SYSTEME.size() ? SYSTEME[index] : 0;
    rouge = (rgb >> 16) & 0xFF;
    vert = (rgb >> 8) & 0xFF;
    bleu = rgb & 0xFF;
  } else {
    // A stored colour has red lowest, the reverse of the palette entries: 0x000000FF gives
    // "#FF0000".
    rouge = couleur & 0xFF;
    vert = (couleur >> 8) & 0xFF;
    bleu = (couleur >> 16) & 0xFF;
  }
  // Seven characters and the terminator.
  char tampon[8];
  std::snprintf(tampon, sizeof tampon, "#%02X%02X%02X", rouge, vert, bleu);
  return tampon;
}

std::int64_t TailleFichier(const std::filesystem::path& chemin) {
  std::error_code ec;
  // The overload with an error code does not throw for a missing file.
  const auto taille = std::filesystem::file_size(chemin, ec);
  if (ec) return -1;
  return static_cast<std::int64_t>(taille);
}

std::string FluxVersTexte(std::istream* flux) {
  if (!flux) return {};
  // Needed before seekg, which does nothing on a stream left in a failed state by an earlier read.
  flux->clear();
  flux->seekg(0);
  // Stream-buffer iterators copy the bytes unformatted, blanks and line ends included.
  const std::string octets{std::istreambuf_iterator<char>(*flux), std::istreambuf_iterator<char>()};
  return VersUtf8(octets);
}

}  // namespace valdrix
