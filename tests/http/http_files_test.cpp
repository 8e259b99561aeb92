/*
 * Checks how a request path becomes a file inside a folder, first as text, then as an opened file,
 * then through a running server. NettoyerChemin gives the cleaned form of a path;
 * FichierDansDossier and OuvrirFichierDansDossier then decide whether a path names a regular file
 * inside the folder. The folder tests build real directories, links and a pipe, because the answer
 * depends on the file system and not on the text alone. The last test sends hostile paths over
 * HTTP.
 */
#include "http/http_files.hpp"

#include "support/http_test_client.hpp"

#include <sys/stat.h>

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
  // No "/" came in, so none may be left in front, even before a backslash.
  EXPECT_EQ(NettoyerChemin("\\a.jpg"), "\\a.jpg");  // the added "/" goes, the backslash stays
}

// Both ways into a folder, the path checked and the file opened, take and refuse the same paths.
TEST(FichierDansDossier, StaysInsideTheFolder) {
  DossierTest d;
  d.Ecrire("dedans/a.jpg", "A");
  d.Ecrire("dedans/sous/b.jpg", "BB");
  d.Ecrire("secret.jpg", "S");
  const fs::path dedans = d.Chemin() / "dedans";
  // Two links lead out of the folder, one by an absolute target and one by a relative one, and
  // must be refused. The third points to a file inside and must work, so refusing links altogether
  // would fail too.
  fs::create_symlink(d.Chemin() / "secret.jpg", dedans / "lien.jpg");
  fs::create_symlink("../secret.jpg", dedans / "lien-relatif.jpg");
  fs::create_symlink("sous/b.jpg", dedans / "lien-dedans.jpg");
  // Opening a pipe for reading normally blocks until a writer comes, so the refusal must also come
  // without waiting.
  ASSERT_EQ(::mkfifo((dedans / "tube.jpg").c_str(), 0600), 0);
  const auto ouvert = [&](std::string_view chemin) { return OuvrirFichierDansDossier(dedans.string(), chemin); };

  // The sizes tell the files apart: 1 byte is a.jpg, 2 bytes is sous/b.jpg, so opening the wrong
  // one fails the test.
  const std::vector<std::pair<std::string, std::uint64_t>> trouves = {
      {"a.jpg", 1}, {"sous\\b.jpg", 2}, {"./sous//b.jpg", 2},
      {"/a.jpg", 1},  // folder + "/a.jpg" is still inside
      {"lien-dedans.jpg", 2}};
  for (const auto& [chemin, taille] : trouves) {
    EXPECT_TRUE(FichierDansDossier(dedans, chemin)) << chemin;
    const auto f = ouvert(chemin);
    ASSERT_TRUE(f) << chemin;
    EXPECT_EQ(f->Taille(), taille) << chemin;
  }
  // The explicit length 7 keeps the zero byte and the "x" after it. Without it the string would
  // stop at "a.jpg", which exists and would be found. "sous" is refused because it is a directory.
  for (const std::string& chemin :
       {std::string("../secret.jpg"), std::string("..\\secret.jpg"), std::string("sous/../../secret.jpg"),
        (d.Chemin() / "secret.jpg").string(), std::string("a.jpg\0x", 7), std::string("sous"),
        std::string(""), std::string("absent.jpg"), std::string("lien.jpg"), std::string("lien-relatif.jpg"),
        std::string("tube.jpg")}) {
    EXPECT_FALSE(FichierDansDossier(dedans, chemin)) << chemin;
    EXPECT_FALSE(ouvert(chemin)) << chemin;
  }
  EXPECT_FALSE(OuvrirFichierDansDossier("", "a.jpg"));
}

// The folder's descriptor is kept from one file to the next: a folder removed is not found any
// more, and one made anew under the same name serves its own files.
TEST(FichierDansDossier, AFolderMadeAnewIsSeenAtOnce) {
  DossierTest d;
  d.Ecrire("dossier/a.jpg", "A");
  const std::string dossier = (d.Chemin() / "dossier").string();
  ASSERT_TRUE(OuvrirFichierDansDossier(dossier, "a.jpg"));
  fs::remove_all(dossier);
  EXPECT_FALSE(OuvrirFichierDansDossier(dossier, "a.jpg"));
  d.Ecrire("dossier/a.jpg", "AAA");
  d.Ecrire("dossier/b.jpg", "BB");
  ASSERT_TRUE(OuvrirFichierDansDossier(dossier, "a.jpg"));
  fs::remove_all(dossier);
  // The third folder holds only b.jpg, now 4 bytes where the second folder's had 2. A descriptor
  // left from an earlier folder would show the old size or still find a.jpg.
  d.Ecrire("dossier/b.jpg", "BBBB");
  const auto b = OuvrirFichierDansDossier(dossier, "b.jpg");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Taille(), 4u);
  const auto a = OuvrirFichierDansDossier(dossier, "a.jpg");
  EXPECT_FALSE(a) << "the first folder's file";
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

  // Proves that the working folder is being served; otherwise the 404 answers below could come
  // from a server that finds nothing at all.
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
