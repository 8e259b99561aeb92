/*
 * Checks how the database password is deciphered, where its key comes from and when the
 * development key is announced. MotDePasseBase combines the first two: it asks CleChiffrement for
 * the key and returns the stored text as it is when that text does not decipher. The key settings
 * are environment variables, shared by the whole process, so the tests change them through guard
 * objects whose scope decides which key is in force.
 */
#include "db/password.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace valdrix {
namespace {

// Sets (or clears) an environment variable for the life of the object.
class Environnement {
 public:
  // The old value is copied before the change, because setenv may invalidate the pointer from
  // getenv. A null valeur removes the variable. Only the pointer to the name is kept, so the name
  // must outlive the object.
  Environnement(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) avant_ = v, avait_ = true;
    if (valeur) ::setenv(nom, valeur, 1); else ::unsetenv(nom);
  }
  ~Environnement() {
    if (avait_) ::setenv(nom_, avant_.c_str(), 1); else ::unsetenv(nom_);
  }

 private:
  const char* nom_;
  std::string avant_;
  // Tells a variable that was absent from one that was set but empty, so that each is restored as
  // it was.
  bool avait_ = false;
};

// Has the 64 characters a key needs, so a failure under it comes from the key's content and not
// its length.
const std::string AUTRE_CLE(64, 'k');

// Ties the two built-in constants together: changing either one alone breaks this test.
TEST(MotDePasse, TheBuiltInDefaultIsTheDevelopmentPasswordUnderTheDevelopmentKey) {
  const auto clair = DechiffrerMotDePasse(MDP_Q57_PAR_DEFAUT, CleDeveloppement());
  ASSERT_TRUE(clair);
  EXPECT_EQ(*clair, "masterkey");
  EXPECT_EQ(std::string(MDP_Q57_PAR_DEFAUT).size(), 24u);
  EXPECT_EQ(CleDeveloppement().size(), 64u);
}

TEST(MotDePasse, RoundTripsUnderAnyKey) {
  for (const std::string& clair : std::vector<std::string>{"masterkey", "a", "mot de passe à espaces", std::string(40, 'x')}) {
    const auto chiffre = ChiffrerMotDePasse(clair, AUTRE_CLE);
    ASSERT_FALSE(chiffre.empty());
    EXPECT_EQ(DechiffrerMotDePasse(chiffre, AUTRE_CLE), clair);
    // Under the wrong key the result may be empty or other text; both differ from the clear
    // password.
    EXPECT_NE(DechiffrerMotDePasse(chiffre, CleDeveloppement()), clair);
  }
}

TEST(MotDePasse, TextsThatDoNotDecipherGiveNothing) {
  // In turn: empty, clear text, characters outside base64, valid base64 of only three bytes, and a
  // text of 23 characters where base64 needs a multiple of four.
  for (const char* texte : {"", "masterkey", "pas du base64!", "QUJD", "Dr8La/5So5e9IWP+Gl5GNZ="}) {
    EXPECT_FALSE(DechiffrerMotDePasse(texte, CleDeveloppement())) << texte;
  }
  EXPECT_FALSE(DechiffrerMotDePasse(MDP_Q57_PAR_DEFAUT, "courte"));
}

// With both settings cleared the development key applies. A password stored in clear therefore
// still works, since it does not decipher.
TEST(MotDePasse, ConnectionsUseTheStoredTextWhenItDoesNotDecipher) {
  Environnement sansCle("VALDRIX_CLE", nullptr);
  Environnement sansFichier("VALDRIX_CLE_FICHIER", nullptr);
  EXPECT_EQ(MotDePasseBase(MDP_Q57_PAR_DEFAUT), "masterkey");
  EXPECT_EQ(MotDePasseBase("secret-en-clair"), "secret-en-clair");
}

TEST(MotDePasse, TheMachineKeyComesFromTheEnvironmentThenFromAKeyFile) {
  const std::string chiffre = ChiffrerMotDePasse("club", AUTRE_CLE);
  {
    Environnement cle("VALDRIX_CLE", AUTRE_CLE.c_str());
    EXPECT_EQ(MotDePasseBase(chiffre), "club");
    // The development default no longer deciphers: its text is used as it is.
    EXPECT_EQ(MotDePasseBase(MDP_Q57_PAR_DEFAUT), MDP_Q57_PAR_DEFAUT);
  }
  // The process id keeps two runs at the same time from sharing the file.
  const auto fichier = std::filesystem::temp_directory_path() / ("valdrix-cle-" + std::to_string(::getpid()));
  {
    // The line end must not count as part of the key, which would otherwise have 65 characters.
    std::ofstream(fichier) << AUTRE_CLE << "\n";
  }
  {
    Environnement sansCle("VALDRIX_CLE", nullptr);
    Environnement cle("VALDRIX_CLE_FICHIER", fichier.c_str());
    EXPECT_EQ(CleChiffrement(), AUTRE_CLE);
    EXPECT_EQ(MotDePasseBase(chiffre), "club");
  }
  std::filesystem::remove(fichier);
}

// A key of 11 characters is refused, and the development key does not step in: the built-in text
// comes back undeciphered.
TEST(MotDePasse, AKeySettingOfTheWrongLengthGivesNoKey) {
  Environnement cle("VALDRIX_CLE", "trop-courte");
  EXPECT_FALSE(CleChiffrement());
  EXPECT_EQ(MotDePasseBase(MDP_Q57_PAR_DEFAUT), MDP_Q57_PAR_DEFAUT);
}

// What the console log and the error log (in a TEMP of the test's own) receive meanwhile.
class Journaux {
 public:
  Journaux() : temp_("TEMP", dossier_.Chemin().string()) {
    InstallerSortieConsole([this](const std::string& ligne) { console.push_back(ligne); });
  }
  // The callback holds this object's address, so it is removed before the console vector is
  // destroyed.
  ~Journaux() { InstallerSortieConsole(nullptr); }
  // Joins the content of all files in the folder, so the tests need not know the log's name.
  std::string Fichier() const {
    std::string texte;
    for (const auto& f : std::filesystem::directory_iterator(dossier_.Chemin())) {
      texte += test::DossierTest::Lire(f.path());
    }
    return texte;
  }
  std::vector<std::string> console;

 private:
  // Must stay ahead of temp_: members are built in this order, and TEMP takes its value from this
  // folder.
  test::DossierTest dossier_;
  test::VariableEnvironnement temp_;
};

TEST(MotDePasse, TheDevelopmentKeyIsAnnouncedInBothLogsWithHowToSetARealOne) {
  Environnement sansCle("VALDRIX_CLE", nullptr);
  Environnement sansFichier("VALDRIX_CLE_FICHIER", nullptr);
  Journaux journaux;
  EXPECT_TRUE(CleDeveloppementEnUsage());
  EXPECT_TRUE(SignalerCleDeveloppement());
  ASSERT_EQ(journaux.console.size(), 1u);
  const std::string& ligne = journaux.console.front();
  EXPECT_NE(ligne.find("clé de développement"), std::string::npos) << ligne;
  // The trailing space matters: without it the search would also succeed on VALDRIX_CLE_FICHIER.
  EXPECT_NE(ligne.find("VALDRIX_CLE "), std::string::npos) << ligne;
  EXPECT_NE(ligne.find("VALDRIX_CLE_FICHIER"), std::string::npos) << ligne;
  const std::string fichier = journaux.Fichier();
  EXPECT_NE(fichier.find("clé de développement"), std::string::npos) << fichier;
  EXPECT_NE(fichier.find("VALDRIX_CLE_FICHIER"), std::string::npos) << fichier;
}

TEST(MotDePasse, AMachineKeyIsNotAnnounced) {
  Environnement sansFichier("VALDRIX_CLE_FICHIER", nullptr);
  Environnement cle("VALDRIX_CLE", AUTRE_CLE.c_str());
  Journaux journaux;
  EXPECT_FALSE(CleDeveloppementEnUsage());
  EXPECT_FALSE(SignalerCleDeveloppement());
  {
    // Hides the outer key for this block only. Naming a key file is enough to silence the notice,
    // with no check here that the file can be read.
    Environnement sansCle("VALDRIX_CLE", nullptr);
    Environnement fichier("VALDRIX_CLE_FICHIER", "/etc/valdrix/cle");
    EXPECT_FALSE(SignalerCleDeveloppement());
  }
  EXPECT_TRUE(journaux.console.empty());
  EXPECT_EQ(journaux.Fichier(), "");
}

}  // namespace
}  // namespace valdrix
