/*
 * Checks where the interface texts come from: the built-in table, or a language file chosen from
 * the user's locale. ChargerTraduction reads that file from the Langue folder, one id=text per
 * line after a header line, and converts it to UTF-8 through VersUtf8 when needed. The fixture
 * writes an English file, loads it and hands back the table; damaged lines are logged under TEMP.
 */
#include "base/translations.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace valdrix {
namespace {

TEST(Traductions, BuiltInTextsCoverTheConsole) {
  for (const int id : {200, 289, 304, 458, 1082, 1096, 1138, 1226, 1570, 1818, 2333, 2754, 2779,
                       2801, 2875, 3111, 3237, 4008, 4105, 4450, 5109, 5332, 5757, 5766, 5793,
                       5798, 6341, 6342, 6343, 6355, 6573, 6574}) {
    EXPECT_FALSE(TexteIntegre(id).empty()) << id;
  }
  EXPECT_EQ(TexteIntegre(1818), "Quitter");
  EXPECT_EQ(TexteIntegre(6341), "Serveur VALDRIX démarré sur le port");
  // Ids outside the table give an empty text and do not read past its ends; 7500, used further
  // down, is still accepted.
  EXPECT_TRUE(TexteIntegre(7501).empty());
  EXPECT_TRUE(TexteIntegre(-1).empty());
}

// Languages without a file of their own, such as nl_NL, get the French one, as do "C" and an empty
// locale.
TEST(Traductions, LanguageFileChoice) {
  const std::pair<const char*, const char*> locales[] = {
      {"de_DE.UTF-8", "ALL.LNG"}, {"en_GB", "ANG.LNG"}, {"es_ES", "ESP.LNG"},
      {"it_IT", "ITA.LNG"},       {"pt_BR", "POR.LNG"}, {"ca_ES", "CAT.LNG"},
      {"fr_FR", "FRA.LNG"},       {"nl_NL", "FRA.LNG"}, {"C", "FRA.LNG"}, {"", "FRA.LNG"}};
  for (const auto& [locale, fichier] : locales) {
    EXPECT_EQ(FichierLangue(LangueDepuisLocale(locale)), fichier) << locale;
  }
  // Only the primary language (low 10 bits) counts, as with sub-language ids.
  EXPECT_EQ(FichierLangue(0x0407), "ALL.LNG");
  // 0x0413 keeps 0x13 in its low 10 bits, a language without a file, while 0x0407 keeps 7, German.
  EXPECT_EQ(FichierLangue(0x0413), "FRA.LNG");
}

TEST(Traductions, UserLanguageFromTheEnvironment) {
  // LC_ALL outranks the other locale variables, so the machine's own settings do not matter.
  test::VariableEnvironnement all("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(FichierLangue(LangueUtilisateur()), "ALL.LNG");
}

class ChargementLangue : public ::testing::Test {
 protected:
  TTraductions Charger(const std::string& contenu) {
    dossier_.Ecrire("Langue/ANG.LNG", contenu);
    TTraductions t;
    ChargerTraduction(t, LANGUE_ANGLAIS, dossier_.Chemin());
    return t;
  }
  // Must stay declared before temp_, whose initial value is read from it.
  test::DossierTest dossier_;
  test::VariableEnvironnement temp_{"TEMP", dossier_.Chemin().string()};
};

TEST_F(ChargementLangue, HeaderOnlyOrMissingGivesTheBuiltInTexts) {
  EXPECT_EQ(Charger("[ANG]\r\n")[1818], "Quitter");
  TTraductions t;
  ChargerTraduction(t, LANGUE_ITALIEN, dossier_.Chemin());
  EXPECT_EQ(t[1818], "Quitter");
}

TEST_F(ChargementLangue, AFileReplacesTheWholeTable) {
  const TTraductions t = Charger("header\r\n1818=Quit\r\n");
  EXPECT_EQ(t[1818], "Quit");
  // Text 200 exists among the built-in ones but not in this file: one valid line is enough to
  // discard them all, with no mixing.
  EXPECT_TRUE(t[200].empty());
  EXPECT_TRUE(t[0].empty());
}

TEST_F(ChargementLangue, EverythingAfterTheFirstEqualsSignAndDamagedLines) {
  const TTraductions t = Charger(
      "header\n200=Stop = now\nno equals sign\n=orphan\nabc=x\n99999=far\n-1=neg\n7500=last\n"
      "3237=\n");
  EXPECT_EQ(t[200], "Stop = now");
  EXPECT_EQ(t[7500], "last");
  EXPECT_TRUE(t[3237].empty());
  std::string journal;
  for (const auto& f : std::filesystem::directory_iterator(dossier_.Chemin())) {
    if (f.is_regular_file()) journal += test::DossierTest::Lire(f.path());
  }
  EXPECT_NE(journal.find("ChargerTraduction: ANG.LNG line 5"), std::string::npos) << journal;
}

TEST_F(ChargementLangue, ALaterLineWinsAndAByteOrderMarkStaysInTheHeader) {
  // The mark sits in the header line, which holds no text, so it cannot spoil an id.
  const TTraductions t = Charger("\xEF\xBB\xBF[ANG]\r\n200=Stop\r\nbroken\r\n1818=Quit\r\n200=Halt\r\n");
  EXPECT_EQ(t[200], "Halt");
  EXPECT_EQ(t[1818], "Quit");
  EXPECT_TRUE(t[3237].empty());
}

TEST_F(ChargementLangue, Windows1252FilesAreConverted) {
  // In Windows-1252 the byte EA is ê and 80 is €. The second file is already UTF-8 and must not be
  // converted again.
  const TTraductions t = Charger("header\n200=Arr\xeater \x80\n");
  EXPECT_EQ(t[200], "Arrêter €");
  EXPECT_EQ(Charger("header\n200=Arrêter\n")[200], "Arrêter");
}

// Byte runs shaped like UTF-8 that are not: the file is read as Windows-1252, so every text can
// still be written as JSON.
TEST(VersUtf8, SequencesThatAreNotUtf8AreReadAsWindows1252) {
  // Each byte is converted on its own: ED A0 80 becomes í, a no-break space and €. 8F and 90 have
  // no character in Windows-1252 and become U+FFFD. The last row holds U+D7FF, U+10FFFF and
  // U+0800, valid values at the edges of the refused ranges, and stays unchanged.
  const std::pair<std::string, std::string> cas[] = {
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},            // a UTF-16 surrogate
      {"\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},            // overlong "/"
      {"\xF0\x8F\xBF\xBF", "\xC3\xB0\xEF\xBF\xBD\xC2\xBF\xC2\xBF"},  // overlong U+FFFF
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},  // past U+10FFFF
      {"\xED\x9F\xBF \xF4\x8F\xBF\xBF \xE0\xA0\x80", "\xED\x9F\xBF \xF4\x8F\xBF\xBF \xE0\xA0\x80"},  // UTF-8
  };
  for (const auto& [octets, attendu] : cas) {
    const std::string texte = VersUtf8(octets);
    EXPECT_EQ(texte, attendu);
    // dump() throws on invalid UTF-8, so this confirms that the result can be sent.
    EXPECT_NO_THROW(nlohmann::json(texte).dump()) << texte;
  }
}

TEST_F(ChargementLangue, BinaryFileNeverStopsTheLoad) {
  // The explicit length keeps the zero bytes and stops after "ok", so the last line also has no
  // line feed.
  const TTraductions t = Charger(std::string("\x00\xff\xfe\n\x00=\x01\n12=ok\n", 13));
  EXPECT_EQ(t[12], "ok");
}

}  // namespace
}  // namespace valdrix
