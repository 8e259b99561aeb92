// Personal code digests: MD5 of the club's 8-bit code page, upper-case hexadecimal.

#include "kiosk/code_digest.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(EmpreinteCode, Md5InUpperCaseHexOfTheWindows1252Bytes) {
  struct Cas {
    const char* code;
    const char* empreinte;
  };
  for (const Cas& c : {
           Cas{"1234", "81DC9BDB52D04DC20036DBD8313ED055"},
           Cas{"abc", "900150983CD24FB0D6963F7D28E17F72"},
           Cas{"ABC", "902FBDD2B1DF0C4F70B4A5D23525E932"},
           Cas{"", "D41D8CD98F00B204E9800998ECF8427E"},
           // "été" is three bytes in the code page, not five as in UTF-8.
           Cas{"\xC3\xA9t\xC3\xA9", "70B06E3087350C8C4FC3F13E741879F3"},
           // A character the code page lacks counts as "?".
           Cas{"\xE2\x82\xBD", "D1457B72C3FB323A2671125AEF3EAB5D"},
       }) {
    EXPECT_EQ(CalculerMD5(c.code), c.empreinte) << c.code;
  }
}

TEST(EmpreinteCode, CodePageConversion) {
  EXPECT_EQ(VersCodePage1252("\xC3\xA9\xE2\x82\xAC"), "\xE9\x80");  // é €
  EXPECT_EQ(VersCodePage1252("a\xE4\xB8\xADz"), "a?z");           // 中
  EXPECT_EQ(VersCodePage1252("a\xFF" "b"), "a?b");                // not UTF-8
  EXPECT_EQ(VersCodePage1252(std::string(1000, 'x')), std::string(1000, 'x'));
}

TEST(EmpreinteCode, ConstantTimeEquality) {
  EXPECT_TRUE(EgalTempsConstant("81DC9BDB52D04DC20036DBD8313ED055", "81DC9BDB52D04DC20036DBD8313ED055"));
  EXPECT_FALSE(EgalTempsConstant("81DC9BDB52D04DC20036DBD8313ED055", "81DC9BDB52D04DC20036DBD8313ED056"));
  EXPECT_FALSE(EgalTempsConstant("81DC9BDB52D04DC20036DBD8313ED055", "81dc9bdb52d04dc20036dbd8313ed055"));
  EXPECT_FALSE(EgalTempsConstant("abc", "abcd"));
  EXPECT_TRUE(EgalTempsConstant("", ""));
}

}  // namespace
}  // namespace valdrix
