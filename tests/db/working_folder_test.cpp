/*
 * Checks that preparing the working folder creates it under the given root and fills it with the
 * program's built-in files, replacing stale ones.
 */
#include "db/working_folder.hpp"

#include "db/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace valdrix {
namespace {

// Binary mode keeps the bytes exact for the comparisons; a file that cannot be opened reads as
// empty.
std::string Lire(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DossierTravail, HoldsFreshCopiesOfTheBuiltInFiles) {
  const auto temp = std::filesystem::temp_directory_path() / ("valdrix-travail-" + std::to_string(::getpid()));
  std::filesystem::create_directories(temp / "brenk30");
  // A stale avatar that must be overwritten, not kept.
  std::ofstream(temp / "brenk30" / "user-avatar.png") << "ancien";

  const auto dossier = PreparerDossierTravail(temp, 30);
  EXPECT_EQ(dossier, temp / "brenk30");
  const std::string png = Lire(dossier / "user-avatar.png");
  const std::string pdf = Lire(dossier / "no_data.pdf");
  EXPECT_EQ(png, std::string(RessourceIntegree("user-avatar.png")));
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  // An unknown name yields empty content instead of an error.
  EXPECT_TRUE(RessourceIntegree("autre.txt").empty());
  std::filesystem::remove_all(temp);
}

}  // namespace
}  // namespace valdrix
