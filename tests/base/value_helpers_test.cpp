/*
 * Checks the conversions between text and amounts, dates, ages, colours, file sizes and streams,
 * mostly through tables of inputs with the result expected for each. Amounts are compared as whole
 * ten-thousandths, so no floating-point rounding enters the comparisons. The date and age tests
 * pass in a fixed current time, so their results do not depend on the day they run.
 */
#include "base/value_helpers.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace valdrix {
namespace {

// Dereferences what Composer returns without a check, so the arguments must form a real date. They
// go year, month, day, while the texts below write the day first.
DateHeure Date(int a, int m, int j, int h = 0, int n = 0, int s = 0) {
  return *DateHeure::Composer({a, m, j, h, n, s, 0});
}

// Trailing zeros and a bare point are dropped: -125000 ten-thousandths is -12.5000, written
// "-12.5". The smallest 64-bit value is in the table because its magnitude does not fit a signed
// 64-bit integer, so negating it before formatting would overflow.
TEST(MontantVersTexte, ShortestDecimalForm) {
  struct Cas {
    std::int64_t n;
    const char* texte;
  } cas[] = {{-125000, "-12.5"}, {0, "0"}, {12345678, "1234.5678"}, {120000, "12"},
             {1, "0.0001"},      {-1, "-0.0001"}, {std::numeric_limits<std::int64_t>::min(),
                                                   "-922337203685477.5808"}};
  for (const auto& c : cas) EXPECT_EQ(MontantVersTexte(Montant::DepuisDixMilliemes(c.n)), c.texte);
}

// A text that cannot be read, or a number too large to hold, gives 0 and no error. A minus may
// also follow the number, and half a ten-thousandth rounds up: 0.00005 becomes 1.
TEST(TexteVersMontant, ReadsWhatPeopleType) {
  struct Cas {
    const char* texte;
    std::int64_t n;
  } cas[] = {{"-12.50", -125000}, {"1 234.5", 12345000}, {"abc", 0},   {"12-", -120000},
             {"", 0},             {"1.2.3", 0},          {".", 0},     {".5", 5000},
             {"12.", 120000},     {"0.00005", 1},        {"12,5 €", 125000},
             {"99999999999999999999", 0}};
  for (const auto& c : cas) {
    EXPECT_EQ(TexteVersMontant(c.texte).DixMilliemes(), c.n) << c.texte;
  }
}

// The literals with no-break spaces are split in two because a hex escape swallows every hex digit
// after it: "\xA0234" would be one oversized escape.
TEST(TexteVersMontant, CommaSeparatorAndTextsThatAreNoAmount) {
  struct Cas {
    const char* texte;
    std::int64_t n;
  } cas[] = {
      {"12,50", 125000},
      {"-12,50", -125000},
      {"1 234,5 €", 12345000},
      {"1\xC2\xA0" "234,56", 12345600},       // no-break space between thousands
      {"1\xE2\x80\xAF" "234,5", 12345000},   // narrow no-break space
      {"€ 12.5", 125000},
      {"$3", 30000},
      {"\xC2\xA3" "7,25", 72500},
      {",5", 5000},
      {"1,234.50", 0},   // both separators
      {"1.234,50", 0},
      {"12,5,0", 0},
      {"12.50 EUR", 0},  // letters
      {"12a", 0},
      {"1e3", 0},
      {"12%", 0},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(TexteVersMontant(c.texte).DixMilliemes(), c.n) << c.texte;
  }
}

// Two fallbacks differ: "null" and the empty text give the empty date, while a text that is no
// date gives back the current time passed in. 31-02-2025 has the right shape but names no real
// day, so it falls in the second group.
TEST(TexteVersDate, BrowserFormsNullAndGarbage) {
  const DateHeure maintenant = Date(2025, 3, 10, 9, 30);
  EXPECT_EQ(TexteVersDate("null", maintenant), DateHeure());
  EXPECT_EQ(TexteVersDate("", maintenant), DateHeure());
  EXPECT_EQ(TexteVersDate("pas une date", maintenant), maintenant);
  EXPECT_EQ(TexteVersDate("31-02-2025", maintenant), maintenant);
  EXPECT_EQ(TexteVersDate("11-03-2000", maintenant), Date(2000, 3, 11));
  EXPECT_EQ(TexteVersDate("01-12-2024 18:05:09", maintenant), Date(2024, 12, 1, 18, 5, 9));
  EXPECT_EQ(TexteVersDate("1/2/2024 7:05", maintenant), Date(2024, 2, 1, 7, 5));
  // Two-digit years are split between centuries: 24 becomes 2024 and 80 becomes 1980.
  EXPECT_EQ(TexteVersDate("01-12-24", maintenant), Date(2024, 12, 1));
  EXPECT_EQ(TexteVersDate("01-12-80", maintenant), Date(1980, 12, 1));
  EXPECT_EQ(TexteVersDate("01-12-2024 25:00", maintenant), maintenant);
}

TEST(CalculerAge, WholeYearsAroundTheBirthday) {
  const DateHeure aujourdhui = Date(2025, 3, 10, 15, 0);
  EXPECT_EQ(CalculerAge(Date(2000, 3, 11), aujourdhui), 24);
  EXPECT_EQ(CalculerAge(Date(2000, 3, 10), aujourdhui), 25);
  EXPECT_EQ(CalculerAge(Date(2000, 2, 28), aujourdhui), 25);
  EXPECT_EQ(CalculerAge(Date(2000, 4, 1), aujourdhui), 24);
  EXPECT_EQ(CalculerAge(DateHeure(), aujourdhui), 0);
  EXPECT_EQ(CalculerAge(Date(2025, 3, 10, 8, 0), aujourdhui), 0);
  // A birth date in the future gives 0, not a negative age.
  EXPECT_EQ(CalculerAge(Date(2030, 1, 1), aujourdhui), 0);
}

TEST(VerifierEmail, SyntaxRules) {
  for (const char* valide : {"a@b.cd", "jean.dupont@club-sport.fr", "x_y@domaine.co.uk", "a@bcde"}) {
    EXPECT_TRUE(VerifierEmail(valide)) << valide;
  }
  for (const char* invalide : {"a@b.c", "a@.bcd", "a@bc.d", "a..b@cd.ef", "a@cd..ef", "a+b@cd.ef",
                               "a@b@cd.ef", "@cd.ef", "é@cd.ef", "a@cd.éf", "sans-arobase.fr", "a@b c.de"}) {
    EXPECT_FALSE(VerifierEmail(invalide)) << invalide;
  }
}

TEST(CouleurHTML, RedInTheLowByteAndSystemColours) {
  // The low byte is red, the next green, the third blue: 0x000080FF holds FF, 80, 00 and is
  // written in that order as #FF8000.
  EXPECT_EQ(CouleurHTML(0x000080FF), "#FF8000");
  EXPECT_EQ(CouleurHTML(0x00000000), "#000000");
  EXPECT_EQ(CouleurHTML(0x00FFFFFF), "#FFFFFF");
  EXPECT_EQ(CouleurHTML(0xFF00000F), "#F0F0F0");  // button face
  EXPECT_EQ(CouleurHTML(0xFF000005), "#FFFFFF");  // window
}

TEST(TailleFichier, SizeOrMinusOne) {
  test::DossierTest dossier;
  EXPECT_EQ(TailleFichier(dossier.Ecrire("a.bin", "12345")), 5);
  EXPECT_EQ(TailleFichier(dossier.Chemin() / "absent"), -1);
}

TEST(FluxVersTexte, WholeStreamFromItsStart) {
  EXPECT_EQ(FluxVersTexte(nullptr), "");
  std::istringstream utf8("déjà lu");
  // Takes one character first, so the full text can only come back if the conversion rewinds the
  // stream.
  utf8.get();
  EXPECT_EQ(FluxVersTexte(&utf8), "déjà lu");
  // A lone E9 byte at the end is not valid UTF-8, so it has to be read as a single-byte character
  // and come back as "é" in UTF-8.
  std::istringstream ansi("caf\xE9");
  EXPECT_EQ(FluxVersTexte(&ansi), "café");
}

}  // namespace
}  // namespace valdrix
