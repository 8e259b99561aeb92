#pragma once
// The table of interface texts by id (0..7500): the built-in French texts, or a language file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

class TTraductions {
 public:
  static constexpr int NOMBRE = 7501;

  TTraductions();
  // The text of an id; empty for an id outside the table.
  const std::string& operator[](int id) const;
  void Definir(int id, std::string texte);
  void Vider();
  void RemplirIntegres();

 private:
  std::vector<std::string> textes_;
};

// The process-wide table, loaded once at start on the core thread, read-only afterwards.
TTraductions& Traductions();

// The built-in (French) text of an id, empty when there is none.
const std::string& TexteIntegre(int id);
// Number of ids that have a built-in text.
int NombreTextesIntegres();

// Primary language ids as the club's programs number them.
enum LangueId : int {
  LANGUE_CATALAN = 3,
  LANGUE_ALLEMAND = 7,
  LANGUE_ANGLAIS = 9,
  LANGUE_ESPAGNOL = 10,
  LANGUE_FRANCAIS = 12,
  LANGUE_ITALIEN = 16,
  LANGUE_PORTUGAIS = 22,
};

// The user's language from LC_ALL, LC_MESSAGES, LANG (first one set), as a language id.
int LangueUtilisateur();
int LangueDepuisLocale(std::string_view locale);
// "FRA.LNG", "ANG.LNG"... for a language id (only its low 10 bits count).
std::string FichierLangue(int langueId);

// Fills `table` for a language: the file "<racine>/Langue/<file>" when it has more than its
// header line, else the built-in texts. Problems go to the error log; never throws.
void ChargerTraduction(TTraductions& table, int langueId, const std::filesystem::path& racine);
void ChargerTraduction(int langueId, const std::filesystem::path& racine);

// A language file's text as UTF-8: kept when it already is, else read as Windows-1252.
std::string VersUtf8(std::string_view octets);

}  // namespace valdrix
