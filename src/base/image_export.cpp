#include "base/image_export.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/value_helpers.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace valdrix {

namespace fs = std::filesystem;

namespace {

constexpr const char* AVATAR = "/user-avatar.png";

// The name must stay a plain file name of its folder whatever the caller's prefix holds.
bool NomSur(const std::string& nom) {
  return !nom.empty() && nom != "." && nom != ".." &&
         nom.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

std::string NomImage(std::string_view prefixe, std::string_view extension, std::int64_t id) {
  return std::string(prefixe) + std::to_string(id) + std::string(extension);
}

// The folders a picture may live in, working folder first; the cache only when set.
std::vector<fs::path> Dossiers() {
  const TEnr_Interface& c = ConfigInterface();
  std::vector<fs::path> d;
  if (!c.sCheminTemporaire.empty()) d.emplace_back(c.sCheminTemporaire);
  if (!c.sCheminCache.empty()) d.emplace_back(c.sCheminCache);
  return d;
}

bool Present(const fs::path& fichier) { return TailleFichier(fichier) > 0; }

// Writes under a name of its own, then renames: a reader never sees half a picture, and two
// requests exporting the same picture at once both end with the whole file.
void Ecrire(const fs::path& fichier, const std::string& octets) {
  static std::atomic<unsigned> compteur{0};
  const fs::path provisoire =
      fichier.string() + "." +
      std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "." +
      std::to_string(compteur++) + ".tmp";
  {
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    if (!sortie) return;
    sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!sortie) {
      sortie.close();
      std::error_code ec;
      fs::remove(provisoire, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(provisoire, fichier, ec);
  if (ec) fs::remove(provisoire, ec);
}

std::string ExtensionNormale(std::string_view extension) {
  std::string e = extension.empty() ? std::string(".jpg") : std::string(extension);
  for (char& c : e) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (e.find('.') == std::string::npos) e.insert(e.begin(), '.');
  return e;
}

}  // namespace

std::string ExporterImage(const ChampImage& champ, std::string_view prefixe,
                          std::string_view extension, std::int64_t id) {
  if (!champ) return AVATAR;
  const std::string nom = NomImage(prefixe, extension.empty() ? ".jpg" : extension, id);
  if (!NomSur(nom)) {
    EcrireFichierLog("ExporterImage: refused name " + nom);
    return AVATAR;
  }
  const std::vector<fs::path> dossiers = Dossiers();
  if (dossiers.empty()) return AVATAR;
  for (const fs::path& dossier : dossiers) {
    if (Present(dossier / nom)) return "/" + nom;
  }
  const fs::path cible = dossiers.back() / nom;
  Ecrire(cible, *champ);
  return Present(cible) ? "/" + nom : std::string(AVATAR);
}

std::optional<std::string> CheminImageExportee(const ChampImage& champ, std::string_view prefixe,
                                               std::string_view extension, bool bSupprimer,
                                               std::int64_t id) {
  if (!champ) return std::nullopt;
  const std::string nom = NomImage(prefixe, ExtensionNormale(extension), id);
  if (!NomSur(nom)) {
    EcrireFichierLog("ExporterImageJSON: refused name " + nom);
    return std::nullopt;
  }
  const std::vector<fs::path> dossiers = Dossiers();
  if (dossiers.empty()) return std::nullopt;
  for (const fs::path& dossier : dossiers) {
    const fs::path fichier = dossier / nom;
    std::error_code ec;
    if (!fs::exists(fichier, ec)) continue;
    if (bSupprimer) {
      fs::remove(fichier, ec);
      continue;
    }
    if (Present(fichier)) return "/" + nom;
  }
  const fs::path cible = dossiers.back() / nom;
  Ecrire(cible, *champ);
  if (Present(cible)) return "/" + nom;
  return std::nullopt;
}

nlohmann::ordered_json ValeurImageJSON(const ChampImage& champ, std::string_view prefixe,
                                       std::string_view extension, bool bSupprimer,
                                       std::int64_t id) {
  const auto chemin = CheminImageExportee(champ, prefixe, extension, bSupprimer, id);
  if (!chemin) return nullptr;
  return *chemin;
}

std::string ExporterImageJSON(const ChampImage& champ, std::string_view prefixe,
                              std::string_view extension, bool bSupprimer, std::int64_t id) {
  return EcrireJSON(ValeurImageJSON(champ, prefixe, extension, bSupprimer, id));
}

bool ImageEnCache(std::string_view prefixe, std::string_view extension, std::int64_t id) {
  const std::string nom = NomImage(prefixe, ExtensionNormale(extension), id);
  if (!NomSur(nom)) return false;
  for (const fs::path& dossier : Dossiers()) {
    if (Present(dossier / nom)) return true;
  }
  return false;
}

}  // namespace valdrix
