// Texts at the "A" boundary: UTF-8 inside, the ANSI code page (Windows-1252 on the machines the
// launcher serves, and under Wine) at every call.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Failure.h"
#include "platform/win32/AnsiText.h"

namespace palvero::win32 {
namespace {

struct Case {
  const char* utf8;
  std::string ansi;
};

TEST(AnsiTextTest, TextsCrossTheAnsiBoundaryByteForCharacter) {
  if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP();
  const Case kCases[] = {
      {"You don\xC2\xB4t", "You don\xB4t"},                // the acute accent of the messages
      {"c:\\Programaci\xC3\xB3n", "c:\\Programaci\xF3n"},  // a Spanish folder name
      {"\xE2\x82\xAC 5", "\x80 5"},                        // the euro sign sits at 0x80
      {"", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ToAcp(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(FromAcp(c.ansi), c.utf8) << c.utf8;
  }
}

// The five positions Windows-1252 leaves unassigned are the C1 controls of the same number,
// both ways, in Windows' own table.
TEST(AnsiTextTest, TheUnassignedBytesRoundTrip) {
  if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP();
  const Case kCases[] = {
      {"\xC2\x81", "\x81"}, {"\xC2\x8D", "\x8D"}, {"\xC2\x8F", "\x8F"},
      {"\xC2\x90", "\x90"}, {"\xC2\x9D", "\x9D"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ToAcp(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(FromAcp(c.ansi), c.utf8) << c.utf8;
  }
}

TEST(AnsiTextTest, ACharacterTheCodePageLacksBecomesAQuestionMark) {
  if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP();
  EXPECT_EQ(ToAcp("\xD0\x96 \xE4\xB8\xAD"), "? ?");  // Cyrillic and Chinese letters
}

TEST(AnsiTextTest, EmbeddedZerosAreKept) {
  EXPECT_EQ(ToAcp(std::string("1.4\0", 4)), std::string("1.4\0", 4));
  EXPECT_EQ(FromAcp(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(AnsiTextTest, TextThatIsNotUtf8IsAnInvalidArgument) {
  for (const std::string& bad :
       {std::string("\xB4"), std::string("ab\xC3"), std::string("\xFF\xFE")}) {
    try {
      ToAcp(bad);
      ADD_FAILURE() << "no failure for a text that is not UTF-8";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrInvalidArgument);
    }
  }
}

TEST(AnsiTextTest, WideTextsRoundTripEveryCharacter) {
  const std::string text = "\xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xC2\xB4";
  EXPECT_EQ(Narrow(Widen(text)), text);
  EXPECT_EQ(Widen(text).size(), 8u);  // the emoji takes a surrogate pair
}

}  // namespace
}  // namespace palvero::win32
