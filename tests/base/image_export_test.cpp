/*
 * Checks how picture bytes become files that the browser can fetch by URL path. An export writes
 * the bytes under a random-looking name and returns its path; later calls with the same prefix,
 * extension and id return that path again without writing. The fixture gives each test its own
 * folders through the shared ConfigInterface(), so the paths must be set before the first export.
 * Tests then compare the returned path with what is on disk.
 */
#include "base/image_export.hpp"

#include "base/config.hpp"
#include "support/exported_picture.hpp"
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
    // The settings outlive a single test, so a cache folder set by AvecCache has to be cleared
    // here or later exports would go there.
    ConfigInterface().sCheminCache.clear();
  }
  void AvecCache() {
    fs::create_directories(dossier.Chemin() / "cache");
    ConfigInterface().sCheminCache = (dossier.Chemin() / "cache").string() + "/";
  }
  fs::path Travail() const { return dossier.Chemin() / "travail"; }
  fs::path Cache() const { return dossier.Chemin() / "cache"; }
  // The file behind a URL path given by ExporterImageJSON (quoted) or ExporterImage.
  static std::string Nom(std::string chemin) {
    // The JSON form carries quotes around the path; once they are off, one more character, the
    // leading slash, is dropped to get the bare file name.
    if (!chemin.empty() && chemin.front() == '"') chemin = chemin.substr(1, chemin.size() - 2);
    return chemin.substr(1);
  }

  test::DossierTest dossier;
};

TEST_F(ExportImage, NullPictureGivesTheAvatar) {
  EXPECT_EQ(ExporterImage(std::nullopt, "photo_", ".jpg", 12), "/user-avatar.png");
  EXPECT_EQ(ExporterImageJSON(std::nullopt, "photo_", ".jpg", false, 12), "null");
}

TEST_F(ExportImage, WritesOnceThenReusesTheFile) {
  EXPECT_FALSE(ImageEnCache("photo_", "JPG", 12));
  // An empty extension ends up as .jpg, and "JPG" further down names the same file as ".jpg".
  const std::string chemin = ExporterImage(std::string("JPEGDATA"), "photo_", "", 12);
  EXPECT_TRUE(test::CheminImageAleatoire(chemin, "photo_"));
  EXPECT_EQ(test::DossierTest::Lire(Travail() / Nom(chemin)), "JPEGDATA");
  // Already exported under that name: not written again, even with other bytes.
  EXPECT_EQ(ExporterImage(std::string("NEWDATA"), "photo_", ".jpg", 12), chemin);
  EXPECT_EQ(test::DossierTest::Lire(Travail() / Nom(chemin)), "JPEGDATA");
  EXPECT_EQ(ExporterImageJSON(std::string("NEWDATA"), "photo_", "JPG", false, 12), "\"" + chemin + "\"");
  EXPECT_TRUE(ImageEnCache("photo_", "JPG", 12));
  // The id is part of the key: 12 has been exported, 13 has not.
  EXPECT_FALSE(ImageEnCache("photo_", "JPG", 13));
  EXPECT_FALSE(fs::exists(Travail() / "photo_12.jpg"));
}

TEST_F(ExportImage, APictureIsReadOnlyUntilItIsExported) {
  int lectures = 0;
  // Counts its calls, so the test can tell a reused file from a new read.
  const auto lire = [&]() -> ChampImage {
    ++lectures;
    return std::string("JPEGDATA");
  };
  const auto chemin = ValeurImageJSON("coach", ".jpg", 21, lire);
  EXPECT_TRUE(test::CheminImageAleatoire(chemin, "coach"));
  EXPECT_EQ(ValeurImageJSON("coach", ".jpg", 21, lire), chemin);
  EXPECT_EQ(lectures, 1);
  // Nothing to export: read each time, and null.
  const auto sans = [&]() -> ChampImage {
    ++lectures;
    return std::nullopt;
  };
  // Without a picture no file is left to find, so the source is asked again on each call: one read
  // above plus two here makes 3.
  EXPECT_EQ(ValeurImageJSON("coach", ".jpg", 22, sans), nullptr);
  EXPECT_EQ(ValeurImageJSON("coach", ".jpg", 22, sans), nullptr);
  EXPECT_EQ(lectures, 3);
}

TEST_F(ExportImage, NamesCannotBeFoundFromTheId) {
  // Neighbouring ids, and the same id under another prefix, share nothing but the prefix.
  const std::string a = ExporterImage(std::string("A"), "membre", ".jpg", 41);
  const std::string b = ExporterImage(std::string("B"), "membre", ".jpg", 42);
  const std::string c = ExporterImage(std::string("C"), "autre", ".jpg", 41);
  EXPECT_TRUE(test::CheminImageAleatoire(a, "membre"));
  EXPECT_TRUE(test::CheminImageAleatoire(b, "membre"));
  EXPECT_TRUE(test::CheminImageAleatoire(c, "autre"));
  // The path starts with a slash and the prefix, so the 32 characters to compare begin at 7 for
  // "/membre" and at 6 for "/autre".
  EXPECT_NE(a.substr(7, 32), b.substr(7, 32));
  EXPECT_NE(a.substr(7, 32), c.substr(6, 32));
  EXPECT_FALSE(fs::exists(Travail() / "membre41.jpg"));
  EXPECT_FALSE(fs::exists(Travail() / "membre42.jpg"));
}

// Once a cache folder is set, new files go there and not to the working folder, and ImageEnCache
// looks there too.
TEST_F(ExportImage, CacheFolderReceivesNewExports) {
  AvecCache();
  const std::string chemin = ExporterImageJSON(std::string("PNG"), "logo", "PNG", false, 3);
  EXPECT_TRUE(test::CheminImageAleatoire(nlohmann::ordered_json::parse(chemin), "logo", ".png"));
  EXPECT_TRUE(fs::exists(Cache() / Nom(chemin)));
  EXPECT_FALSE(fs::exists(Travail() / Nom(chemin)));
  EXPECT_TRUE(ImageEnCache("logo", ".png", 3));
}

TEST_F(ExportImage, DeleteFlagForcesAFreshExport) {
  const std::string chemin = ExporterImageJSON(std::string("ANCIEN"), "exo", ".jpg", false, 7);
  EXPECT_EQ(test::DossierTest::Lire(Travail() / Nom(chemin)), "ANCIEN");
  // The flag replaces the content but keeps the name, so paths already handed out stay valid. The
  // next call without the flag reuses the new bytes and ignores its own.
  EXPECT_EQ(ExporterImageJSON(std::string("NOUVEAU"), "exo", ".jpg", true, 7), chemin);
  EXPECT_EQ(test::DossierTest::Lire(Travail() / Nom(chemin)), "NOUVEAU");
  EXPECT_EQ(ExporterImageJSON(std::string("AUTRE"), "exo", ".jpg", false, 7), chemin);
  EXPECT_EQ(test::DossierTest::Lire(Travail() / Nom(chemin)), "NOUVEAU");
}

// An empty string counts as no picture, just like a null one: "null" in the JSON form, the avatar
// in the other.
TEST_F(ExportImage, EmptyPictureOrBadNameExportsNothing) {
  EXPECT_EQ(ExporterImageJSON(std::string(), "vide", ".jpg", false, 1), "null");
  EXPECT_EQ(ExporterImage(std::string(), "vide", ".jpg", 1), "/user-avatar.png");
  // A prefix holding a path never writes outside the folders.
  EXPECT_EQ(ExporterImage(std::string("X"), "../dehors", ".jpg", 1), "/user-avatar.png");
  EXPECT_EQ(ExporterImageJSON(std::string("X"), "a/b", ".jpg", false, 1), "null");
  // From the working folder, "../dehors" with id 1 would have landed here.
  EXPECT_FALSE(fs::exists(dossier.Chemin() / "dehors1.jpg"));
}

}  // namespace
}  // namespace valdrix
