#pragma once
// A file written beside its target under a name of its own and put in the target's place only
// once whole: a reader sees the previous file or the new one, never a part of one; two writers
// of one target never mix their bytes; a failed writing leaves the previous file as it was.

#include <filesystem>

namespace valdrix {

class TFichierRemplacant {
 public:
  // Creates the temporary file in the target's folder. Throws std::system_error.
  explicit TFichierRemplacant(std::filesystem::path cible);
  // Removes the temporary file unless it took the target's place.
  ~TFichierRemplacant();
  TFichierRemplacant(const TFichierRemplacant&) = delete;
  TFichierRemplacant& operator=(const TFichierRemplacant&) = delete;

  int Descripteur() const { return fd_; }
  // Closes the file and renames it over the target. Throws std::system_error.
  void Remplacer();

 private:
  std::filesystem::path cible_;
  std::filesystem::path temporaire_;
  int fd_ = -1;
};

}  // namespace valdrix
