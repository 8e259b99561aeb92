// Personal code digests as the back office computes them, and their comparison.

#include "db/personal_code.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(MD5Texte, DigestsInTheClubsCodePage) {
  struct Cas {
    const char* texte;
    const char* empreinte;
  };
  for (const Cas& c : {Cas{"1234", "81DC9BDB52D04DC20036DBD8313ED055"},
                       Cas{"abc", "900150983CD24FB0D6963F7D28E17F72"},
                       Cas{"ABC", "902FBDD2B1DF0C4F70B4A5D23525E932"},
                       Cas{"", "D41D8CD98F00B204E9800998ECF8427E"},
                       // "été" is three bytes in the code page, not five as in UTF-8.
                       Cas{"\xC3\xA9t\xC3\xA9", "70B06E3087350C8C4FC3F13E741879F3"},
                       // A character the code page lacks counts as "?".
                       Cas{"\xE2\x82\xBD", "D1457B72C3FB323A2671125AEF3EAB5D"},
                       // Accents and the euro sign as Windows-1252 bytes, not UTF-8.
                       Cas{"CAFÉ", "073A71FA016D30F0E5507103BD7FF5F9"},
                       Cas{"€uro", "203B6DA413075E767581E4BE9354295B"}}) {
    EXPECT_EQ(MD5Texte(c.texte), c.empreinte) << c.texte;
  }
}

TEST(CodesEgaux, EqualOnlyWhenIdenticalWhateverTheLengths) {
  EXPECT_TRUE(CodesEgaux("81DC9BDB52D04DC20036DBD8313ED055", "81DC9BDB52D04DC20036DBD8313ED055"));
  EXPECT_FALSE(CodesEgaux("81DC9BDB52D04DC20036DBD8313ED055", "81DC9BDB52D04DC20036DBD8313ED056"));
  EXPECT_FALSE(CodesEgaux("81DC9BDB52D04DC20036DBD8313ED055", "81dc9bdb52d04dc20036dbd8313ed055"));
  EXPECT_FALSE(CodesEgaux("ABC", "ABCD"));
  EXPECT_FALSE(CodesEgaux("", "A"));
  EXPECT_TRUE(CodesEgaux("", ""));
}

TEST(CodeCorrespond, DigestOfEitherCaseOrClearCodeForOldRecords) {
  const std::string majuscules = MD5Texte("ABC");
  const std::string telle = MD5Texte("abc");
  // Stored digest of the upper-case code: any case typed opens it.
  EXPECT_TRUE(CodeCorrespond(majuscules, "abc", false));
  EXPECT_TRUE(CodeCorrespond(majuscules, "ABC", false));
  // Stored digest of the code as it was typed.
  EXPECT_TRUE(CodeCorrespond(telle, "abc", false));
  EXPECT_FALSE(CodeCorrespond(telle, "ABC", false));
  // A code stored in clear (read upper-cased): only where clear codes are accepted.
  EXPECT_TRUE(CodeCorrespond("ABC", "abc", true));
  EXPECT_FALSE(CodeCorrespond("ABC", "abc", false));
  EXPECT_FALSE(CodeCorrespond(majuscules, "abd", true));
  EXPECT_FALSE(CodeCorrespond("", "", true));
  // Somebody typing the digest itself gets nowhere, even where clear codes are accepted.
  EXPECT_FALSE(CodeCorrespond(majuscules, majuscules, false));
  EXPECT_FALSE(CodeCorrespond(majuscules, majuscules, true));
}

TEST(EstEmpreinte, ThirtyTwoHexadecimalDigits) {
  EXPECT_TRUE(EstEmpreinte("81DC9BDB52D04DC20036DBD8313ED055"));
  EXPECT_TRUE(EstEmpreinte("81dc9bdb52d04dc20036dbd8313ed055"));
  EXPECT_FALSE(EstEmpreinte("81DC9BDB52D04DC20036DBD8313ED05"));
  EXPECT_FALSE(EstEmpreinte("81DC9BDB52D04DC20036DBD8313ED05G"));
  EXPECT_FALSE(EstEmpreinte("1234"));
}

}  // namespace
}  // namespace valdrix
