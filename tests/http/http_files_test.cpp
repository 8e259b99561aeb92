#include "http/http_files.hpp"

#include "support/http_test_client.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST(NettoyerChemin, LowerCaseWithoutPrefixesAndLeadingSlash) {
  EXPECT_EQ(NettoyerChemin(""), "");
  EXPECT_EQ(NettoyerChemin("APPLICATION/BORNE/Photo12.JPG"), "photo12.jpg");
  EXPECT_EQ(NettoyerChemin("/APPLICATION/BORNE/Photo12.JPG"), "/photo12.jpg");
  EXPECT_EQ(NettoyerChemin("Photo12.jpg"), "photo12.jpg");
  EXPECT_EQ(NettoyerChemin("application/valdrix/application/acces/x.png"), "x.png");
  EXPECT_EQ(NettoyerChemin("/"), "/");
  EXPECT_EQ(NettoyerChemin("\\a.jpg"), "\\a.jpg");  // the added "/" goes, the backslash stays
}

TEST(FichierDansDossier, StaysInsideTheFolder) {
  DossierTest d;
  d.Ecrire("dedans/a.jpg", "A");
  d.Ecrire("dedans/sous/b.jpg", "B");
  d.Ecrire("secret.jpg", "S");
  const fs::path dedans = d.Chemin() / "dedans";
  EXPECT_TRUE(FichierDansDossier(dedans, "a.jpg"));
  EXPECT_TRUE(FichierDansDossier(dedans, "sous\\b.jpg"));
  EXPECT_TRUE(FichierDansDossier(dedans, "./sous//b.jpg"));
  EXPECT_TRUE(FichierDansDossier(dedans, "/a.jpg"));  // folder + "/a.jpg" is still inside
  for (const std::string& chemin :
       {std::string("../secret.jpg"), std::string("..\\secret.jpg"), std::string("sous/../../secret.jpg"),
        (d.Chemin() / "secret.jpg").string(), std::string("a.jpg\0x", 7), std::string("sous"),
        std::string(""), std::string("absent.jpg")}) {
    EXPECT_FALSE(FichierDansDossier(dedans, chemin)) << chemin;
  }
  fs::create_symlink(d.Chemin() / "secret.jpg", dedans / "lien.jpg");
  EXPECT_FALSE(FichierDansDossier(dedans, "lien.jpg"));
}

TEST(CheminsSurs, NoRequestPathReachesAFileOutsideTheFolders) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  ServeurEssai serveur({}, f);
  const auto port = serveur.Port();
  serveur.Dossier().Ecrire("secret.jpg", "SECRET");
  serveur.Dossier().Ecrire("travail/ok.jpg", "OK");
  const std::string absolu = (serveur.Dehors() / "secret.jpg").string();
  fs::create_symlink(serveur.Dehors() / "secret.jpg", serveur.Travail() / "lien.jpg");

  EXPECT_EQ(Get(port, "/ok.jpg").body(), "OK");
  const std::vector<std::string> chemins = {
      "/../secret.jpg",
      "/%2e%2e/secret.jpg",
      "/%2E%2E%2Fsecret.jpg",
      "/..%5csecret.jpg",
      "/..\\secret.jpg",
      "/cache/../../secret.jpg",
      "/%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fpasswd.jpg",
      "/" + absolu,
      "//" + absolu,
      "/%2F" + absolu.substr(1),
      "/secret.jpg%00.jpg",
      "/lien.jpg",
      "/APPLICATION/BORNE/../secret.jpg",
      "/APPLICATION/BORNE/%2e%2e/secret.jpg",
      "/APPLICATION/VALDRIX/..%2F..%2Fsecret.jpg",
      "/documentServeurWeb_../../secret.jpg",
  };
  for (const auto& chemin : chemins) {
    ReponseClient r;
    try {
      r = Get(port, chemin);
    } catch (const std::exception& e) {
      continue;  // refused by the parser: nothing served either
    }
    EXPECT_EQ(r.result_int(), 404) << chemin;
    EXPECT_EQ(r.body().find("SECRET"), std::string::npos) << chemin;
  }
  // And the server still serves.
  EXPECT_EQ(Get(port, "/ok.jpg").body(), "OK");
}

}  // namespace
}  // namespace valdrix
