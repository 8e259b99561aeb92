/*
 * Ties two kinds of test state to the life of an object: a directory tree on disk and one variable
 * of the process environment. Constructors make the change and destructors undo it, so a test that
 * returns early is undone too.
 */
#pragma once
// A fresh folder per test, removed afterwards, with helpers to write files into it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace valdrix::test {

class DossierTest {
 public:
  DossierTest() {
    std::string modele = (std::filesystem::temp_directory_path() / "valdrix-test-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTest() {
    // The error code overload is used because an exception leaving a destructor would end the test
    // program.
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTest(const DossierTest&) = delete;
  DossierTest& operator=(const DossierTest&) = delete;

  const std::filesystem::path& Chemin() const { return chemin_; }
  std::filesystem::path Ecrire(const std::filesystem::path& relatif, std::string_view contenu) const {
    const auto fichier = chemin_ / relatif;
    // An output stream creates no folders, so "a/b.txt" needs "a" made first.
    std::filesystem::create_directories(fichier.parent_path());
    std::ofstream(fichier, std::ios::binary) << contenu;
    return fichier;
  }
  static std::string Lire(const std::filesystem::path& fichier) {
    std::ifstream entree(fichier, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entree), {});
  }

 private:
  std::filesystem::path chemin_;
};

// Sets an environment variable for the life of the object.
class VariableEnvironnement {
 public:
  VariableEnvironnement(const char* nom, const std::string& valeur) : nom_(nom) {
    // The old value is copied before setenv, which may invalidate the pointer. avait_ tells a
    // variable that was set but empty from one that was unset.
    if (const char* ancienne = std::getenv(nom)) {
      ancienne_ = ancienne;
      avait_ = true;
    }
    ::setenv(nom, valeur.c_str(), 1);
  }
  ~VariableEnvironnement() {
    if (avait_) ::setenv(nom_, ancienne_.c_str(), 1);
    else ::unsetenv(nom_);
  }

 private:
  const char* nom_;
  std::string ancienne_;
  bool avait_ = false;
};

}  // namespace valdrix::test
