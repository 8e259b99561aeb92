#include "http/http_files.hpp"

#include "base/config.hpp"
#include "base/system.hpp"
#include "http/http_answers.hpp"

#include <algorithm>
#include <array>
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

}  // namespace

std::optional<fs::path> FichierDansDossier(const fs::path& dossier, std::string_view relatif) {
  if (dossier.empty() || relatif.empty()) return std::nullopt;
  if (relatif.find('\0') != std::string_view::npos) return std::nullopt;
  std::string r(relatif);
  for (char& c : r) {
    if (c == '\\') c = '/';
  }
  fs::path cible = dossier;
  std::string_view reste = r;
  while (!reste.empty()) {
    const auto fin = reste.find('/');
    const std::string_view segment = reste.substr(0, fin);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") cible /= std::string(segment);
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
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

std::string ExtensionMajuscule(std::string_view chemin) {
  const auto barre = chemin.find_last_of("/\\");
  const std::string_view nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos) return {};
  return Majuscules(nom.substr(point));
}

std::string TypeMimeFichier(const fs::path& fichier) {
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
  const std::string ext = ExtensionMajuscule(fichier.string());
  for (const auto& [e, type] : TYPES) {
    if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

bool ServirFichier(const fs::path& fichier, std::string_view type, TReponseHttp& reponse) {
  http::file_body::value_type corps;
  boost::beast::error_code ec;
  corps.open(fichier.c_str(), boost::beast::file_mode::scan, ec);
  if (ec) return false;
  reponse.fichier = std::move(corps);
  reponse.fixe = nullptr;
  reponse.message.body().clear();
  reponse.message.result(http::status::ok);
  DefinirType(reponse, type);
  return true;
}

std::optional<fs::path> TrouverFichierTravail(std::string_view relatif) {
  const TEnr_Interface& c = ConfigInterface();
  for (const std::string* dossier : {&c.sCheminTemporaire, &c.sCheminCache}) {
    if (dossier->empty()) continue;
    if (auto f = FichierDansDossier(*dossier, relatif)) return f;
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
    if (e.dossier->empty()) continue;
    const auto fichier = FichierDansDossier(*e.dossier, e.relatif);
    if (!fichier || !ServirFichier(*fichier, TypeMimeFichier(*fichier), reponse)) continue;
    if (e.cache) EnTetesCache(reponse, SecondesCompilation());
    return;
  }
  PageNonTrouvee(reponse);
}

}  // namespace valdrix
