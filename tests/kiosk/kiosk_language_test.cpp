// The kiosk's languages and its own translation table.

#include "kiosk/kiosk_language.hpp"

#include "base/log.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// Checks how a kiosk language id or code resolves to a TLangueBorne, and how
// ChargerTraductionsBorne fills a translation table from the file that language names. The fixture
// supplies a root folder, whose Langue subfolder receives the files under test, and a second
// folder that TEMP points to, where Journal reads back the log written by the loader. Ids and
// codes without a kiosk language resolve to French, and a file that is absent or has no texts
// leaves the built-in ones.
TEST(LanguesBorne, IdentifiersCodesAndFiles) {
  struct Cas {
    int id;
    const char* code;
    const char* fichier;
  };
  for (const Cas& c : {Cas{3, "cat", "FRA.LNG"}, Cas{7, "deu", "ALL.LNG"}, Cas{9, "eng", "ANG.LNG"},
                       Cas{10, "spa", "ESP.LNG"}, Cas{22, "por", "POR.LNG"}, Cas{12, "fra", "FRA.LNG"}}) {
    const TLangueBorne l = LangueBorneDepuisId(c.id);
    EXPECT_EQ(l.iLangueID, c.id);
    EXPECT_STREQ(l.sLangue, c.code);
    EXPECT_STREQ(l.sFichier, c.fichier);
    EXPECT_EQ(LangueBorneDepuisCode(c.code).iLangueID, c.id);
  }
  // Italian has a file for the console but no kiosk language; anything else is French.
  for (int autre : {0, 16, -1, 1036}) EXPECT_EQ(LangueBorneDepuisId(autre).iLangueID, 12) << autre;
  // The code is matched exactly, so "ENG" does not find "eng" and falls back to French.
  for (const char* autre : {"xyz", "", "ita", "ENG"}) EXPECT_STREQ(LangueBorneDepuisCode(autre).sLangue, "fra") << autre;
}

class TraductionsBorne : public ::testing::Test {
 protected:
  std::string Journal() const {
    return test::DossierTest::Lire(temp_.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  }
  test::DossierTest racine_;
  test::DossierTest temp_;
  // Declared after temp_ because members are built in declaration order and this one needs the
  // folder's path.
  test::VariableEnvironnement variableTemp_{"TEMP", temp_.Chemin().string()};
};

TEST_F(TraductionsBorne, FileOfTheLanguageReplacesTheTable) {
  // The line without an equal sign is skipped, and the last one is split at its first equal sign
  // only, which leaves "Today=now" as the text of 261.
  racine_.Ecrire("Langue/ANG.LNG", "[English]\n3088=All\n664=Tomorrow\nno equal sign\n261=Today=now\n");
  TTraductions table;
  table.RemplirIntegres();
  ChargerTraductionsBorne(table, 9, racine_.Chemin());
  EXPECT_EQ(table[3088], "All");
  EXPECT_EQ(table[664], "Tomorrow");
  EXPECT_EQ(table[261], "Today=now");
  EXPECT_EQ(table[1308], "");  // emptied first: only the file's texts remain
  EXPECT_EQ(Journal(), "");
}

TEST_F(TraductionsBorne, CatalanReadsTheFrenchFile) {
  racine_.Ecrire("Langue/FRA.LNG", "[Français]\n3088=Tous (fichier)\n");
  // A decoy: if language 3 read a file named after its own code, 3088 would be "Totes".
  racine_.Ecrire("Langue/CAT.LNG", "[Català]\n3088=Totes\n");
  TTraductions table;
  ChargerTraductionsBorne(table, 3, racine_.Chemin());
  EXPECT_EQ(table[3088], "Tous (fichier)");
}

TEST_F(TraductionsBorne, MissingOrHeaderOnlyFileLeavesTheBuiltInTexts) {
  TTraductions table;
  // The table starts empty here, so the built-in texts checked below were put there by the loader
  // itself.
  ChargerTraductionsBorne(table, 7, racine_.Chemin());
  EXPECT_EQ(table[3088], TexteIntegre(3088));
  EXPECT_EQ(table[3088], "Toutes");
  EXPECT_NE(Journal().find("Fichier langue non trouvé: " + (racine_.Chemin() / "Langue" / "ALL.LNG").string()),
            std::string::npos)
      << Journal();

  // A file with a header and no texts counts as found: nothing is logged for it, yet the built-in
  // texts still stand.
  racine_.Ecrire("Langue/ESP.LNG", "[Español]\n");
  ChargerTraductionsBorne(table, 10, racine_.Chemin());
  EXPECT_EQ(table[664], TexteIntegre(664));
  EXPECT_EQ(Journal().find("ESP.LNG"), std::string::npos);
}

}  // namespace
}  // namespace valdrix
