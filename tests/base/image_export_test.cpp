#include "base/image_export.hpp"

#include "base/config.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

namespace fs = std::filesystem;

class ExportImage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dossier.Chemin() / "travail");
    ConfigInterface().sCheminTemporaire = (dossier.Chemin() / "travail").string() + "/";
    ConfigInterface().sCheminCache.clear();
  }
  void AvecCache() {
    fs::create_directories(dossier.Chemin() / "cache");
    ConfigInterface().sCheminCache = (dossier.Chemin() / "cache").string() + "/";
  }
  fs::path Travail() const { return dossier.Chemin() / "travail"; }
  fs::path Cache() const { return dossier.Chemin() / "cache"; }

  test::DossierTest dossier;
};

TEST_F(ExportImage, NullPictureGivesTheAvatar) {
  EXPECT_EQ(ExporterImage(std::nullopt, "photo_", ".jpg", 12), "/user-avatar.png");
  EXPECT_EQ(ExporterImageJSON(std::nullopt, "photo_", ".jpg", false, 12), "null");
}

TEST_F(ExportImage, WritesOnceThenReusesTheFile) {
  EXPECT_EQ(ExporterImage(std::string("JPEGDATA"), "photo_", "", 12), "/photo_12.jpg");
  EXPECT_EQ(test::DossierTest::Lire(Travail() / "photo_12.jpg"), "JPEGDATA");
  // Already exported under that name: not written again, even with other bytes.
  EXPECT_EQ(ExporterImage(std::string("NEWDATA"), "photo_", ".jpg", 12), "/photo_12.jpg");
  EXPECT_EQ(test::DossierTest::Lire(Travail() / "photo_12.jpg"), "JPEGDATA");
  EXPECT_TRUE(ImageEnCache("photo_", "JPG", 12));
  EXPECT_FALSE(ImageEnCache("photo_", "JPG", 13));
}

TEST_F(ExportImage, CacheFolderReceivesNewExports) {
  AvecCache();
  EXPECT_EQ(ExporterImageJSON(std::string("PNG"), "logo", "PNG", false, 3), R"("/logo3.png")");
  EXPECT_TRUE(fs::exists(Cache() / "logo3.png"));
  EXPECT_FALSE(fs::exists(Travail() / "logo3.png"));
  EXPECT_TRUE(ImageEnCache("logo", ".png", 3));
}

TEST_F(ExportImage, DeleteFlagForcesAFreshExport) {
  dossier.Ecrire("travail/exo7.jpg", "ANCIEN");
  EXPECT_EQ(ExporterImageJSON(std::string("NOUVEAU"), "exo", ".jpg", true, 7), R"("/exo7.jpg")");
  EXPECT_EQ(test::DossierTest::Lire(Travail() / "exo7.jpg"), "NOUVEAU");
  EXPECT_EQ(ExporterImageJSON(std::string("AUTRE"), "exo", ".jpg", false, 7), R"("/exo7.jpg")");
  EXPECT_EQ(test::DossierTest::Lire(Travail() / "exo7.jpg"), "NOUVEAU");
}

TEST_F(ExportImage, EmptyPictureOrBadNameExportsNothing) {
  EXPECT_EQ(ExporterImageJSON(std::string(), "vide", ".jpg", false, 1), "null");
  EXPECT_EQ(ExporterImage(std::string(), "vide", ".jpg", 1), "/user-avatar.png");
  // A prefix holding a path never writes outside the folders.
  EXPECT_EQ(ExporterImage(std::string("X"), "../dehors", ".jpg", 1), "/user-avatar.png");
  EXPECT_EQ(ExporterImageJSON(std::string("X"), "a/b", ".jpg", false, 1), "null");
  EXPECT_FALSE(fs::exists(dossier.Chemin() / "dehors1.jpg"));
}

}  // namespace
}  // namespace valdrix
