#pragma once
// The scratch folder of a harness run: made once per process, removed at its end. The logs
// ($TEMP) and the files a harness writes for the code under test land there. The working folder
// stays where libFuzzer was started, since it reads and writes the corpus by the paths given.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace valdrix::fuzz {

class DossierFuzz {
 public:
  // `proprietaire` >= 0: the folder is handed to that user before the caller drops to it.
  static const std::filesystem::path& Chemin(int proprietaire = -1) {
    static DossierFuzz dossier(proprietaire);
    return dossier.chemin_;
  }

 private:
  explicit DossierFuzz(int proprietaire) {
    std::string modele = (std::filesystem::temp_directory_path() / "valdrix-fuzz-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) std::abort();
    chemin_ = modele;
    if (proprietaire >= 0 && ::chown(modele.c_str(), static_cast<uid_t>(proprietaire),
                                     static_cast<gid_t>(proprietaire)) != 0) {
      std::abort();
    }
    ::setenv("TEMP", modele.c_str(), 1);
    ::setenv("TMPDIR", modele.c_str(), 1);
  }
  ~DossierFuzz() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }

  std::filesystem::path chemin_;
};

}  // namespace valdrix::fuzz
