/*
 * Checks the text of JSON answers: the envelope with session, error and type, the members appended
 * to it, and the conversion of single texts and amounts. Results are mostly compared as exact
 * strings, because member order and number format are part of what is promised.
 */
#include "base/json_helpers.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(ReponseJSON, EnvelopeWithAndWithoutPayload) {
  EXPECT_EQ(ReponseJSON("A1B2", "", 0, 30001), R"({"idSession":"A1B2","idErreur":0,"type":30001})");
  EXPECT_EQ(ReponseJSON("A1B2", R"("fiche":[1,2],"nom":"Dupont")", 101, 30002),
            R"({"idSession":"A1B2","idErreur":101,"type":30002,"fiche":[1,2],"nom":"Dupont"})");
}

TEST(ReponseJSON, BrokenPayloadIsNeverSentHalfWritten) {
  // The final comma makes the payload invalid, so it is dropped whole: three envelope members
  // remain, with error 117 in place of the 0 passed in.
  const auto r = nlohmann::ordered_json::parse(ReponseJSON("S", R"("a":1,)", 0, 30003));
  EXPECT_EQ(r["idErreur"], 117);
  EXPECT_EQ(r.size(), 3u);
}

TEST(ReponseJSON, EnvelopeKeepsMemberOrderForBuiltPayloads) {
  auto r = EnveloppeJSON("X", 0, 5);
  r["z"] = 1;
  // Amounts are held in ten-thousandths: -125000 / 10000 = -12.5.
  r["a"] = MontantJSON(Montant::DepuisDixMilliemes(-125000));
  EXPECT_EQ(EcrireJSON(r), R"({"idSession":"X","idErreur":0,"type":5,"z":1,"a":-12.5})");
}

TEST(TexteJSON, EmptyIsNullBlanksAreEmptyString) {
  EXPECT_EQ(TexteJSON(""), "null");
  EXPECT_EQ(TexteJSON("  "), R"("")");
  EXPECT_EQ(TexteJSON("  Dupont \t"), R"("Dupont")");
}

TEST(TexteJSON, QuotesEscapedLineFeedsByFlag) {
  const std::string texte = "Il dit \"oui\"\r\nfin";
  // The carriage return is dropped in both cases; the flag decides whether the line feed becomes
  // <br/> or disappears.
  EXPECT_EQ(TexteJSON(texte, true), R"("Il dit \"oui\"<br/>fin")");
  EXPECT_EQ(TexteJSON(texte, false), R"("Il dit \"oui\"fin")");
  EXPECT_EQ(TexteJSON("a\tb"), R"("ab")");
}

TEST(TexteJSON, BackslashesAndControlCharactersStayValidJson) {
  // A Windows path or a stray control byte in a database text must not break the answer.
  const std::string texte = std::string("C:\\Photos\\a.jpg") + '\x01' + "x";
  const std::string json = TexteJSON(texte);
  const auto lu = nlohmann::json::parse(json);
  EXPECT_EQ(lu.get<std::string>(), texte);
  // Invalid UTF-8 is replaced, not thrown on.
  EXPECT_NO_THROW(nlohmann::json::parse(TexteJSON("caf\xE9")));
}

TEST(SupprimerVirgule, TrimsAndDropsOneFinalComma) {
  EXPECT_EQ(SupprimerVirgule("1,2,3, "), "1,2,3");
  EXPECT_EQ(SupprimerVirgule("  1,2  "), "1,2");
  // Only one comma goes, and blanks are trimmed first, so "1,2,3, " still loses its comma.
  EXPECT_EQ(SupprimerVirgule(",,"), ",");
  EXPECT_EQ(SupprimerVirgule(""), "");
}

TEST(MontantJSON, WholeAmountsAreIntegersOthersShortestDecimals) {
  EXPECT_EQ(EcrireJSON(MontantJSON(Montant::DepuisUnites(12))), "12");
  EXPECT_EQ(EcrireJSON(MontantJSON(Montant::DepuisDixMilliemes(12345678))), "1234.5678");
  EXPECT_EQ(EcrireJSON(MontantJSON(Montant::DepuisDixMilliemes(1))), "0.0001");
}

}  // namespace
}  // namespace valdrix
