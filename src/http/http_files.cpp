#include "http/http_files.hpp"

#include "base/config.hpp"
#include "base/system.hpp"
#include "http/http_answers.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <unordered_map>
#include <utility>

namespace valdrix {

namespace fs = std::filesystem;

std::string NettoyerChemin(std::string_view chemin) {
  if (chemin.empty()) return {};
  std::string s = "/" + Minuscules(chemin);
  for (const std::string_view prefixe :
       {"/application/borne", "/application/acces", "/application/serveurweb",
        "/application/valdrix", "/application/planning", "/application/abonnement"}) {
    const auto pos = s.find(prefixe);
    if (pos != std::string::npos) s.erase(pos, prefixe.size());
  }
  if (s.size() > 1 && (s.front() == '/' || s.front() == '\\')) s.erase(0, 1);
  return s;
}

namespace {

// The folders' own real paths, looked up once per thread: a folder that later moved or became a
// link makes its files' real paths fall outside the one kept, so they are refused, never let out.
std::optional<fs::path> DossierReel(const fs::path& dossier) {
  thread_local std::unordered_map<std::string, fs::path> connus;
  if (const auto it = connus.find(dossier.native()); it != connus.end()) return it->second;
  std::error_code ec;
  fs::path reel = fs::canonical(dossier, ec);
  if (ec) return std::nullopt;
  return connus.try_emplace(dossier.native(), std::move(reel)).first->second;
}

// `relatif` as a path below a folder: "\" read as "/", empty and "." segments dropped; nullopt
// for ".." or NUL, which can only be meant to get out, and for no segment at all.
std::optional<std::string> CheminSousDossier(std::string_view relatif) {
  if (relatif.find('\0') != std::string_view::npos) return std::nullopt;
  std::string chemin;
  while (!relatif.empty()) {
    const auto fin = relatif.find_first_of("/\\");
    const std::string_view segment = relatif.substr(0, fin);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") {
      if (!chemin.empty()) chemin += '/';
      chemin += segment;
    }
    if (fin == std::string_view::npos) break;
    relatif.remove_prefix(fin + 1);
  }
  if (chemin.empty()) return std::nullopt;
  return chemin;
}

// Linux before 5.6 has no openat2: found out at the first call.
std::atomic<bool> sansOpenat2{false};

// The folders' descriptors, kept by each thread: opening the folder at every request would cost
// two system calls more than the file itself.
class DossiersOuverts {
 public:
  DossiersOuverts() = default;
  DossiersOuverts(const DossiersOuverts&) = delete;
  DossiersOuverts& operator=(const DossiersOuverts&) = delete;
  ~DossiersOuverts() { Oublier(); }

  // -1 with errno set when the folder cannot be opened.
  int Descripteur(const std::string& dossier) {
    if (const auto it = fds_.find(dossier); it != fds_.end()) return it->second;
    const int fd = ::open(dossier.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // A handful of folders in a program's life; more means they come and go (tests).
    if (fds_.size() >= 16) Oublier();
    fds_.emplace(dossier, fd);
    return fd;
  }

  // A folder removed since it was opened (made anew, perhaps, under the same name).
  bool Supprime(const std::string& dossier) {
    const auto it = fds_.find(dossier);
    if (it == fds_.end()) return false;
    struct stat etat {};
    if (::fstat(it->second, &etat) == 0 && etat.st_nlink > 0) return false;
    ::close(it->second);
    fds_.erase(it);
    return true;
  }

 private:
  void Oublier() {
    for (const auto& [chemin, fd] : fds_) ::close(fd);
    fds_.clear();
  }

  std::unordered_map<std::string, int> fds_;
};

// -1 with errno set when the file cannot be opened below `dossier`.
int OuvrirSous(const std::string& dossier, const std::string& chemin) {
  thread_local DossiersOuverts dossiers;
  open_how comment{};
  comment.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO must not hold the thread
  comment.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const int base = dossiers.Descripteur(dossier);
    if (base < 0) return -1;
    const int fd = static_cast<int>(::syscall(SYS_openat2, base, chemin.c_str(), &comment, sizeof comment));
    if (fd >= 0 || errno != ENOENT) return fd;
    // Not found in a folder that is gone: once more in the one now at that place.
    const int erreur = errno;
    if (!dossiers.Supprime(dossier)) {
      errno = erreur;
      return -1;
    }
  }
}

// The descriptor as a regular file with its size; closed, and nullopt, when it is anything else.
std::optional<FichierOuvert> FichierRegulier(int fd) {
  FichierOuvert fichier(fd, 0);
  struct stat etat {};
  if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) return std::nullopt;
  return FichierOuvert(fichier.Ceder(), static_cast<std::uint64_t>(etat.st_size));
}

}  // namespace

std::optional<fs::path> FichierDansDossier(const fs::path& dossier, std::string_view relatif) {
  if (dossier.empty()) return std::nullopt;
  const auto chemin = CheminSousDossier(relatif);
  if (!chemin) return std::nullopt;
  const fs::path cible = dossier / *chemin;
  std::error_code ec;
  if (!fs::is_regular_file(cible, ec)) return std::nullopt;
  // A link inside the folder must not lead out of it.
  const fs::path reel = fs::canonical(cible, ec);
  if (ec) return std::nullopt;
  const std::optional<fs::path> base = DossierReel(dossier);
  if (!base) return std::nullopt;
  const auto [finBase, finReel] = std::mismatch(base->begin(), base->end(), reel.begin(), reel.end());
  if (finBase != base->end()) return std::nullopt;
  return reel;
}

FichierOuvert::~FichierOuvert() {
  if (fd_ >= 0) ::close(fd_);
}

FichierOuvert& FichierOuvert::operator=(FichierOuvert&& autre) noexcept {
  if (this != &autre) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(autre.fd_, -1);
    taille_ = autre.taille_;
  }
  return *this;
}

std::optional<FichierOuvert> OuvrirFichierDansDossier(const std::string& dossier, std::string_view relatif) {
  if (dossier.empty()) return std::nullopt;
  const auto chemin = CheminSousDossier(relatif);
  if (!chemin) return std::nullopt;
  int fd = -1;
  if (!sansOpenat2.load(std::memory_order_relaxed)) {
    fd = OuvrirSous(dossier, *chemin);
    if (fd < 0 && errno != ENOSYS) return std::nullopt;
    if (fd < 0) sansOpenat2.store(true, std::memory_order_relaxed);
  }
  if (fd < 0) {
    const auto trouve = FichierDansDossier(dossier, relatif);
    if (!trouve) return std::nullopt;
    fd = ::open(trouve->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
  }
  return FichierRegulier(fd);
}

std::string ExtensionMajuscule(std::string_view chemin) {
  const auto barre = chemin.find_last_of("/\\");
  const std::string_view nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos) return {};
  return Majuscules(nom.substr(point));
}

std::string TypeMimeFichier(std::string_view chemin) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> TYPES{{
      {".JPG", "image/jpeg"},       {".JPEG", "image/jpeg"},     {".PNG", "image/png"},
      {".BMP", "image/bmp"},        {".GIF", "image/gif"},       {".WEBP", "image/webp"},
      {".SVG", "image/svg+xml"},    {".ICO", "image/x-icon"},    {".PDF", "application/pdf"},
      {".MP4", "video/mp4"},        {".AVI", "video/avi"},       {".WEBM", "video/webm"},
      {".MP3", "audio/mpeg"},       {".WAV", "audio/wav"},       {".TXT", "text/plain"},
      {".HTML", "text/html"},       {".HTM", "text/html"},       {".CSS", "text/css"},
      {".JS", "application/javascript"}, {".JSON", "application/json"}, {".XML", "text/xml"},
      {".CSV", "text/csv"},         {".ZIP", "application/zip"}, {".WOFF2", "font/woff2"},
  }};
  const std::string ext = ExtensionMajuscule(chemin);
  for (const auto& [e, type] : TYPES) {
    if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

bool ServirFichier(const fs::path& fichier, std::string_view type, TReponseHttp& reponse) {
  const int fd = ::open(fichier.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  auto ouvert = FichierRegulier(fd);
  if (!ouvert) return false;
  ServirFichier(std::move(*ouvert), type, reponse);
  return true;
}

void ServirFichier(FichierOuvert fichier, std::string_view type, TReponseHttp& reponse) {
  reponse.fichier.emplace(std::move(fichier));
  reponse.fixe = nullptr;
  reponse.message.body().clear();
  reponse.message.result(http::status::ok);
  DefinirType(reponse, type);
}

std::optional<fs::path> TrouverFichierTravail(std::string_view relatif) {
  const TEnr_Interface& c = ConfigInterface();
  for (const std::string* dossier : {&c.sCheminTemporaire, &c.sCheminCache}) {
    if (dossier->empty()) continue;
    if (auto f = FichierDansDossier(*dossier, relatif)) return f;
  }
  return std::nullopt;
}

std::optional<FichierOuvert> OuvrirFichierTravail(std::string_view relatif) {
  const TEnr_Interface& c = ConfigInterface();
  for (const std::string* dossier : {&c.sCheminTemporaire, &c.sCheminCache}) {
    if (auto f = OuvrirFichierDansDossier(*dossier, relatif)) return f;
  }
  return std::nullopt;
}

void EnvoyerFichierTravail(std::string_view chemin, TReponseHttp& reponse) {
  if (!chemin.empty() && (chemin.front() == '/' || chemin.front() == '\\')) chemin.remove_prefix(1);
  const TEnr_Interface& c = ConfigInterface();
  const std::string nettoye = NettoyerChemin(chemin);
  struct Essai {
    const std::string* dossier;
    std::string_view relatif;
    bool cache;  // the working folder's files are the program's exports: cacheable
  };
  const std::array<Essai, 4> essais{{{&c.sCheminTemporaire, chemin, true},
                                     {&c.sCheminTemporaire, nettoye, true},
                                     {&c.sCheminCache, chemin, false},
                                     {&c.sCheminCache, nettoye, false}}};
  for (const Essai& e : essais) {
    auto fichier = OuvrirFichierDansDossier(*e.dossier, e.relatif);
    if (!fichier) continue;
    ServirFichier(std::move(*fichier), TypeMimeFichier(e.relatif), reponse);
    if (!reponse.fichier) continue;
    if (e.cache) EnTetesCache(reponse, SecondesCompilation());
    return;
  }
  PageNonTrouvee(reponse);
}

}  // namespace valdrix
