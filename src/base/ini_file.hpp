#pragma once
// Read access to an INI file with the tolerance of the club's other programs: section and key
// names ignore case, a missing key gives the caller's default, an unreadable integer too.

#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace valdrix {

class FichierIni {
 public:
  // Throws std::runtime_error with a readable message when the file cannot be read or parsed.
  explicit FichierIni(const std::filesystem::path& fichier);

  std::optional<std::string> Texte(const std::string& section, const std::string& cle) const;
  std::string Texte(const std::string& section, const std::string& cle,
                    const std::string& defaut) const;
  long long Entier(const std::string& section, const std::string& cle, long long defaut) const;

 private:
  boost::property_tree::ptree arbre_;
};

}  // namespace valdrix
