#include "reports/replaced_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace valdrix {
namespace {

[[noreturn]] void Echec(const std::string& quoi) { throw std::system_error(errno, std::generic_category(), quoi); }

}  // namespace

TFichierRemplacant::TFichierRemplacant(std::filesystem::path cible) : cible_(std::move(cible)) {
  const std::filesystem::path dossier = cible_.has_parent_path() ? cible_.parent_path() : std::filesystem::path(".");
  // Hidden, and unique per writing: mkstemp draws the name and creates the file exclusively.
  std::string modele = (dossier / ("." + cible_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(modele.data());
  if (fd_ < 0) Echec(cible_.string());
  temporaire_ = modele;
  // mkstemp makes the file private; the document is served like the rest of the folder.
  ::fchmod(fd_, 0644);
}

TFichierRemplacant::~TFichierRemplacant() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
}

void TFichierRemplacant::Remplacer() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Echec(temporaire_.string());
  if (std::rename(temporaire_.c_str(), cible_.c_str()) != 0) Echec(cible_.string());
  temporaire_.clear();
}

}  // namespace valdrix
