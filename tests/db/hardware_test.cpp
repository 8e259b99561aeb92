#include "db/hardware.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(Sequence, DollarAndTwoHexDigitsWriteOneByte) {
  struct Cas {
    const char* stockee;
    std::string octets;
  };
  const Cas cas[] = {
      {"$1B$40", std::string("\x1B\x40", 2)},
      {"$1b", std::string("\x1B", 1)},
      {"A$0DB", std::string("A\x0D" "B", 3)},
      {"$00", std::string(1, '\0')},
      {"$FF$fe", std::string("\xFF\xFE", 2)},
      {"$G1", std::string("\x01", 1)},   // a character that is no digit counts as 0
      {"$ZZ", std::string(1, '\0')},
      {"ABC", "ABC"},
      {"", ""},
      {"A$4", "A$4"},                     // no two characters after the "$"
      {"$", "$"},
  };
  for (const Cas& c : cas) EXPECT_EQ(DecoderSequence(c.stockee), c.octets) << c.stockee;
}

}  // namespace
}  // namespace valdrix
