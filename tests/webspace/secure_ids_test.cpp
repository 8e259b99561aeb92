// Session identifiers and recovery tokens.

#include "webspace/secure_ids.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace valdrix {
namespace {

// Draws 2000 identifiers and matches each against the pattern, where the third group opens with 4
// and the fourth with 8, 9, A or B; the set exposes a repeat.
TEST(NouveauGUID, UpperCaseVersionFourGuidsThatDoNotRepeat) {
  const std::regex forme("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> vus;
  for (int i = 0; i < 2000; ++i) {
    const std::string guid = NouveauGUID();
    ASSERT_TRUE(std::regex_match(guid, forme)) << guid;
    EXPECT_TRUE(vus.insert(guid).second) << guid;
  }
}

}  // namespace
}  // namespace valdrix
