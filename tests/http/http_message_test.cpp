#include "http/http_message.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace valdrix {
namespace {

TEST(DecoderPourcent, DecodesAndKeepsWhatIsNotAnEscape) {
  EXPECT_EQ(DecoderPourcent("a%20b%2Fc", false), "a b/c");
  EXPECT_EQ(DecoderPourcent("a+b", false), "a+b");
  EXPECT_EQ(DecoderPourcent("a+b", true), "a b");
  EXPECT_EQ(DecoderPourcent("100%", false), "100%");
  EXPECT_EQ(DecoderPourcent("%zz%4", false), "%zz%4");
  EXPECT_EQ(DecoderPourcent("%00", false), std::string(1, '\0'));
  EXPECT_EQ(DecoderPourcent("%C3%A9", false), "é");
}

TEST(DateHttp, FixedEnglishFormWhateverTheLocale) {
  std::setlocale(LC_ALL, "fr_FR.UTF-8");  // as the Qt console would; ignored when not installed
  EXPECT_EQ(DateHttp(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  std::setlocale(LC_ALL, "C");
}

TEST(TRequeteHttp, PathParametersAndBodies) {
  TRequeteHttp r;
  r.message = {http::verb::post, "/APPLICATION/BORNE/a%20b.jpg?x=1&y=a+b%26c&&z", 11};
  r.message.body() = "{\"type\":1}";
  r.Preparer();
  EXPECT_EQ(r.sDocument, "/APPLICATION/BORNE/a b.jpg");
  EXPECT_EQ(r.lstParametres, (std::vector<std::string>{"x=1", "y=a b&c", "z"}));
  EXPECT_EQ(r.sCorps, "{\"type\":1}");
  EXPECT_EQ(r.sFormulaire, "");

  r.message.set(http::field::content_type, "application/x-www-form-urlencoded; charset=UTF-8");
  r.message.body() = "idSession=abc&type=30001";
  r.Preparer();
  EXPECT_EQ(r.sCorps, "");
  EXPECT_EQ(r.sFormulaire, "idSession=abc&type=30001");
  EXPECT_EQ(r.lstParametres,
            (std::vector<std::string>{"x=1", "y=a b&c", "z", "idSession=abc", "type=30001"}));
  EXPECT_EQ(r.Entete("content-TYPE"), "application/x-www-form-urlencoded; charset=UTF-8");
  EXPECT_EQ(r.Entete(http::field::user_agent), "");
}

}  // namespace
}  // namespace valdrix
