/*
 * Checks percent decoding, the writing and reading of HTTP dates, and the step that turns a
 * received request into a path, parameters and a body. The date tests change the process's locale
 * and time zone, so each sets them back before it ends. The request test prepares one object
 * twice, which also shows that nothing of the first request stays in the second.
 */
#include "http/http_message.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace valdrix {
namespace {

TEST(DecoderPourcent, DecodesAndKeepsWhatIsNotAnEscape) {
  EXPECT_EQ(DecoderPourcent("a%20b%2Fc", false), "a b/c");
  EXPECT_EQ(DecoderPourcent("a+b", false), "a+b");
  EXPECT_EQ(DecoderPourcent("a+b", true), "a b");
  EXPECT_EQ(DecoderPourcent("100%", false), "100%");
  // Neither escape has two hex digits, so both pass through as they are.
  EXPECT_EQ(DecoderPourcent("%zz%4", false), "%zz%4");
  EXPECT_EQ(DecoderPourcent("%00", false), std::string(1, '\0'));
  EXPECT_EQ(DecoderPourcent("%C3%A9", false), "é");
}

TEST(DateHttp, FixedEnglishFormWhateverTheLocale) {
  std::setlocale(LC_ALL, "fr_FR.UTF-8");  // as the Qt console would; ignored when not installed
  EXPECT_EQ(DateHttp(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  std::setlocale(LC_ALL, "C");
}

TEST(LireDateHttp, TheThreeFormsAsUtcAndNothingElse) {
  // Read as UTC even where the machine's zone is not.
  const char* zone = std::getenv("TZ");
  // Copied, because a later setenv may overwrite the text getenv points to.
  const std::string ancienneZone = zone ? zone : "";
  ::setenv("TZ", "EST5", 1);
  ::tzset();
  for (const char* texte : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                            "Sun Nov  6 08:49:37 1994", " Sun, 06 Nov 1994 08:49:37 GMT "}) {
    EXPECT_EQ(LireDateHttp(texte), 784111777) << texte;
  }
  EXPECT_EQ(LireDateHttp(DateHttp(1797220538)), 1797220538);
  for (const char* texte : {"", "hier", "Sun, 06 Nov 1994", "Sun, 06 Nov 1994 08:49:37 GMT; length=12",
                            "Sun, 06 Nov 1994 08:49:37 CET", "1994-11-06T08:49:37Z"}) {
    EXPECT_EQ(LireDateHttp(texte), std::nullopt) << texte;
  }
  // An unset TZ differs from an empty one, hence the two branches.
  if (zone) {
    ::setenv("TZ", ancienneZone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(TRequeteHttp, PathParametersAndBodies) {
  TRequeteHttp r;
  r.message = {http::verb::post, "/APPLICATION/BORNE/a%20b.jpg?x=1&y=a+b%26c&&z", 11};
  r.message.body() = "{\"type\":1}";
  r.Preparer();
  EXPECT_EQ(r.sDocument, "/APPLICATION/BORNE/a b.jpg");
  // Parameters are split before they are decoded: %26 becomes an & inside y instead of cutting it
  // in two. The empty piece between && is dropped.
  EXPECT_EQ(r.lstParametres, (std::vector<std::string>{"x=1", "y=a b&c", "z"}));
  EXPECT_EQ(r.sCorps, "{\"type\":1}");
  EXPECT_EQ(r.sFormulaire, "");

  r.message.set(http::field::content_type, "application/x-www-form-urlencoded; charset=UTF-8");
  r.message.body() = "idSession=abc&type=30001";
  r.Preparer();
  EXPECT_EQ(r.sCorps, "");
  EXPECT_EQ(r.sFormulaire, "idSession=abc&type=30001");
  // Form fields follow those of the query. The list is rebuilt by each call: five entries, not
  // eight.
  EXPECT_EQ(r.lstParametres,
            (std::vector<std::string>{"x=1", "y=a b&c", "z", "idSession=abc", "type=30001"}));
  EXPECT_EQ(r.Entete("content-TYPE"), "application/x-www-form-urlencoded; charset=UTF-8");
  EXPECT_EQ(r.Entete(http::field::user_agent), "");
}

}  // namespace
}  // namespace valdrix
