// Texts typed in the browsers: upper case, cutting, the club's code page, replacements.

#include "db/typed_text.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(MajusculesUtf8, AsciiAndLatinLettersOthersUnchanged) {
  EXPECT_EQ(MajusculesUtf8("léa martin-éçàüÿ œ ß"), "LÉA MARTIN-ÉÇÀÜŸ Œ ß");
  EXPECT_EQ(MajusculesUtf8("ąčęł"), "ĄČĘŁ");
  EXPECT_EQ(MajusculesUtf8("06 00 00 00 01 ÷ 日本"), "06 00 00 00 01 ÷ 日本");
  // Bytes that are not UTF-8 pass through.
  EXPECT_EQ(MajusculesUtf8(std::string("a\xE9z")), std::string("A\xE9Z"));
}

TEST(PremiersCaracteres, CountsCharactersNotBytes) {
  EXPECT_EQ(PremiersCaracteres("ÉÉÉÉ", 2), "ÉÉ");
  EXPECT_EQ(PremiersCaracteres("abc", 10), "abc");
  EXPECT_EQ(PremiersCaracteres("", 3), "");
  EXPECT_EQ(NombreCaracteres("aé€😀"), 4u);
}

TEST(VersWindows1252, LatinKeptOthersQuestionMarks) {
  EXPECT_EQ(VersWindows1252("é€"), std::string("\xE9\x80"));
  EXPECT_EQ(VersWindows1252("日"), "?");
  EXPECT_EQ(VersWindows1252("a\xE4\xB8\xADz"), "a?z");
  EXPECT_EQ(VersWindows1252(std::string(1000, 'x')), std::string(1000, 'x'));
  EXPECT_EQ(VersWindows1252(std::string("\xE9")), std::string("\xE9"));
}

TEST(RemplacerTout, EveryOccurrenceOnceLeftToRight) {
  EXPECT_EQ(RemplacerTout("%1 et %1", "%1", "x"), "x et x");
  // A value holding the key is not replaced again.
  EXPECT_EQ(RemplacerTout("%1", "%1", "%1%1"), "%1%1");
  EXPECT_EQ(RemplacerTout("rien", "", "x"), "rien");
}

}  // namespace
}  // namespace valdrix
