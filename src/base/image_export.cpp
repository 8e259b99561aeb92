#include "base/image_export.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/value_helpers.hpp"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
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

// The part of a picture's name that stands for its id. Drawn from the system's secure random
// source so that nobody can walk the members' photos by counting ids; kept for the life of the
// program so a picture is still written once and every answer names the same file.
class NomsAleatoires {
 public:
  // The part already drawn for this picture, or nullopt.
  std::optional<std::string> Trouver(std::string_view prefixe, std::int64_t id) const {
    const std::lock_guard<std::mutex> verrou(mutex_);
    const auto it = noms_.find({std::string(prefixe), id});
    if (it == noms_.end()) return std::nullopt;
    return it->second;
  }

  // The part of this picture, drawn on first use; nullopt when the random source fails.
  std::optional<std::string> Obtenir(std::string_view prefixe, std::int64_t id) {
    const std::lock_guard<std::mutex> verrou(mutex_);
    auto [it, nouveau] = noms_.try_emplace({std::string(prefixe), id});
    if (nouveau) {
      std::optional<std::string> tire = Tirer();
      if (!tire) {
        noms_.erase(it);
        return std::nullopt;
      }
      it->second = std::move(*tire);
    }
    return it->second;
  }

 private:
  // 128 bits in lower-case hexadecimal: the HTTP front may look a path up in lower case.
  static std::optional<std::string> Tirer() {
    std::array<unsigned char, 16> octets{};
    std::size_t lus = 0;
    while (lus < octets.size()) {
      const ssize_t n = getrandom(octets.data() + lus, octets.size() - lus, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      lus += static_cast<std::size_t>(n);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string texte;
    texte.reserve(2 * octets.size());
    for (const unsigned char o : octets) {
      texte += HEX[o >> 4];
      texte += HEX[o & 0x0F];
    }
    return texte;
  }

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::int64_t>, std::string> noms_;
};

NomsAleatoires& Noms() {
  static NomsAleatoires noms;
  return noms;
}

std::string NomAvecPart(std::string_view prefixe, const std::string& part, std::string_view extension) {
  return std::string(prefixe) + part + std::string(extension);
}

// The name of a picture to export; empty when no random part could be drawn.
std::string NomImage(std::string_view prefixe, std::string_view extension, std::int64_t id) {
  const std::optional<std::string> part = Noms().Obtenir(prefixe, id);
  if (!part) {
    EcrireFichierLog("image export: the system's random source failed");
    return std::string();
  }
  return NomAvecPart(prefixe, *part, extension);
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

// Whether `fichier` holds exactly `octets`: the size first, so a changed picture is seldom read.
bool MemesOctets(const fs::path& fichier, const std::string& octets) {
  std::error_code ec;
  const auto taille = fs::file_size(fichier, ec);
  if (ec || taille != octets.size()) return false;
  std::ifstream entree(fichier, std::ios::binary);
  std::string lus(octets.size(), '\0');
  entree.read(lus.data(), static_cast<std::streamsize>(lus.size()));
  return entree.gcount() == static_cast<std::streamsize>(lus.size()) && lus == octets;
}

// Writes under a name of its own, then renames: a reader never sees half a picture, and two
// requests exporting the same picture at once both end with the whole file.
void Ecrire(const fs::path& fichier, const std::string& octets) {
  static std::atomic<unsigned> compteur{0};
  const fs::path provisoire =
      fichier.string() + "." +
      std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "." +
      std::to_string(compteur++) + ".tmp";
  {
    errno = 0;
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    if (!sortie) {
      SignalerEchecEcriture(LieuEcriture::DossierTravail, fichier.parent_path(), errno);
      return;
    }
    sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    // A full disk may show only when the last bytes leave the buffer: a picture cut short
    // must never take the name a browser asks for.
    sortie.close();
    if (sortie.fail()) {
      SignalerEchecEcriture(LieuEcriture::DossierTravail, fichier.parent_path(), errno);
      std::error_code ec;
      fs::remove(provisoire, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(provisoire, fichier, ec);
  if (ec) {
    SignalerEchecEcriture(LieuEcriture::DossierTravail, fichier.parent_path(), ec.value());
    fs::remove(provisoire, ec);
    return;
  }
  SignalerReussiteEcriture(LieuEcriture::DossierTravail);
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
  const fs::path cible = dossiers.back() / nom;
  for (const fs::path& dossier : dossiers) {
    const fs::path fichier = dossier / nom;
    std::error_code ec;
    if (!fs::exists(fichier, ec)) continue;
    if (bSupprimer) {
      // The database's picture already there is left alone: rewriting it at every log-in cost
      // three file operations per request for nothing.
      if (fichier == cible && Present(fichier) && MemesOctets(fichier, *champ)) return "/" + nom;
      fs::remove(fichier, ec);
      continue;
    }
    if (Present(fichier)) return "/" + nom;
  }
  Ecrire(cible, *champ);
  if (Present(cible)) return "/" + nom;
  return std::nullopt;
}

nlohmann::ordered_json ValeurImageJSON(std::string_view prefixe, std::string_view extension, std::int64_t id,
                                       const std::function<ChampImage()>& lire) {
  if (auto chemin = CheminImageEnCache(prefixe, extension, id)) return *chemin;
  return ValeurImageJSON(lire(), prefixe, extension, false, id);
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
  return CheminImageEnCache(prefixe, extension, id).has_value();
}

std::optional<std::string> CheminImageEnCache(std::string_view prefixe, std::string_view extension, std::int64_t id) {
  // A picture this program has not named yet was not exported by it.
  const std::optional<std::string> part = Noms().Trouver(prefixe, id);
  if (!part) return std::nullopt;
  const std::string nom = NomAvecPart(prefixe, *part, ExtensionNormale(extension));
  if (!NomSur(nom)) return std::nullopt;
  for (const fs::path& dossier : Dossiers()) {
    if (Present(dossier / nom)) return "/" + nom;
  }
  return std::nullopt;
}

}  // namespace valdrix
