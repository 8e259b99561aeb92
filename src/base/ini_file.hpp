#pragma once
// Read access to an INI file with the tolerance of the club's other programs: section and key
// names ignore case, a missing key gives the caller's default, an unreadable integer too.
// The file is read line by line, so one damaged line costs that line only: the back office and
// the people who edit the file by hand leave duplicates, comments and byte-order marks behind.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace valdrix {

class FichierIni {
 public:
  // Throws std::runtime_error with a readable message when the file cannot be opened. Inside
  // the file: blank lines and lines starting with ";" or "#" are skipped, a UTF-8 byte-order
  // mark is dropped, a key or section met again replaces the earlier one (the last word wins),
  // and a line that is none of section, key=value or comment is set aside in
  // `LignesEndommagees` while every other line is still read.
  explicit FichierIni(const std::filesystem::path& fichier);

  // One "<file name> line <n>: <why>" per line that was not read, in file order.
  const std::vector<std::string>& LignesEndommagees() const { return lignesEndommagees_; }

  std::optional<std::string> Texte(const std::string& section, const std::string& cle) const;
  std::string Texte(const std::string& section, const std::string& cle,
                    const std::string& defaut) const;
  long long Entier(const std::string& section, const std::string& cle, long long defaut) const;

 private:
  struct Section {
    std::string nom;
    std::vector<std::pair<std::string, std::string>> cles;
  };
  void Lire(const std::string& contenu, const std::string& nom);

  std::vector<Section> sections_;
  std::vector<std::string> lignesEndommagees_;
};

}  // namespace valdrix
