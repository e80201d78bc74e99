/*
 * Checks text search and the encoding of search patterns. A table of short cases fixes the rules
 * for direction, case and wrapping, and a long random text then compares the same search with a
 * simple reference scan. The last test covers turning a typed pattern into the bytes a file of a
 * given encoding would hold.
 */
#include "view/Find.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct TFindCase {
  const char* Text;
  const char* Pattern;
  // Forward accepts a match starting at From itself, while backward takes only one starting before
  // it: from 9, backward skips the BEGIN at 9 and gives 0.
  std::size_t From;
  bool Forward;
  bool MatchCase;
  // Byte offset of the match's first character, or nullopt when the pattern is empty or occurs
  // nowhere.
  std::optional<std::size_t> Expected;
};

class Finding : public ::testing::TestWithParam<TFindCase> {};

TEST_P(Finding, GivesTheNextMatchWrappingAtTheEnds)
{
  const TFindCase& Case = GetParam();
  EXPECT_EQ(FindInText(Case.Text, Case.Pattern, Case.From, Case.Forward, Case.MatchCase), Case.Expected)
    << Case.Text << " / " << Case.Pattern << " from " << Case.From;
}

INSTANTIATE_TEST_SUITE_P(
  Cases, Finding,
  ::testing::Values(TFindCase{"begin x; BEGIN y; Begin", "begin", 0, true, false, 0},
                    TFindCase{"begin x; BEGIN y; Begin", "begin", 1, true, false, 9},
                    TFindCase{"begin x; BEGIN y; Begin", "begin", 1, true, true, 0},
                    TFindCase{"begin x; BEGIN y; Begin", "begin", 19, true, false, 0},
                    TFindCase{"begin x; BEGIN y; Begin", "BEGIN", 10, false, false, 9},
                    TFindCase{"begin x; BEGIN y; Begin", "begin", 9, false, false, 0},
                    TFindCase{"begin x; BEGIN y; Begin", "begin", 0, false, false, 18},
                    TFindCase{"begin x; BEGIN y; Begin", "Begin", 0, false, true, 18},
                    TFindCase{"abc", "abcd", 0, true, false, std::nullopt},
                    TFindCase{"abc", "", 0, true, false, std::nullopt},
                    TFindCase{"aaaa", "aa", 3, true, true, 0},
                    TFindCase{"x\xE9t\xC9", "T\xE9", 0, true, false, std::nullopt}, // only ASCII folds
                    TFindCase{"x\xE9t\xC9", "\xE9t", 0, true, false, 1}));

// Against a plain scan, on text long enough to cross the search's steps.
TEST(FindingLongText, AgreesWithAPlainScanAcrossSteps)
{
  // The fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 Random(7);
  std::string Text(9 << 20, 'a');
  for (char& Ch : Text)
    Ch = "abAB \n"[Random() % 6];
  const std::string Pattern = "bAbA";
  std::vector<std::size_t> Matches;
  for (std::size_t At = 0; At + Pattern.size() <= Text.size(); ++At)
    if (std::equal(Pattern.begin(), Pattern.end(), Text.begin() + static_cast<std::ptrdiff_t>(At),
                   [](char A, char B) { return std::tolower(A) == std::tolower(B); }))
      Matches.push_back(At);
  // Front() and back() below need a non-empty list. Each pattern letter fits 2 of 6 characters, so
  // about 9437184 / 81, some 116000 matches, are expected.
  ASSERT_GT(Matches.size(), 100u);
  // A match starting at 4 MiB - 2 straddles that boundary; at size - 3 the four-byte pattern no
  // longer fits, so forward must wrap.
  for (const std::size_t From : {std::size_t{0}, std::size_t{4} << 20, (std::size_t{4} << 20) - 2, Text.size() - 3}) {
    const auto Next = std::lower_bound(Matches.begin(), Matches.end(), From);
    EXPECT_EQ(FindInText(Text, Pattern, From, true, false), Next == Matches.end() ? Matches.front() : *Next);
    // This is the first match at or after From, so the one before it starts strictly earlier.
    const auto Before = std::lower_bound(Matches.begin(), Matches.end(), From);
    EXPECT_EQ(FindInText(Text, Pattern, From, false, false), Before == Matches.begin() ? Matches.back() : *(Before - 1));
  }
  std::atomic<bool> Stop{true};
  EXPECT_EQ(FindInText(Text, "zzzz", 0, true, false, &Stop), std::nullopt);
}

TEST(FindingEncodings, PatternTakesTheFilesBytes)
{
  EXPECT_EQ(EncodeForSearch(u"caf\u00E9", TTextEncoding::Utf8), std::string("caf\xC3\xA9"));
  EXPECT_EQ(EncodeForSearch(u"caf\u00E9 \u20AC", TTextEncoding::Windows1252), std::string("caf\xE9 \x80"));
  // This character has no Windows-1252 byte, so the whole pattern is refused.
  EXPECT_EQ(EncodeForSearch(u"\u4F60", TTextEncoding::Windows1252), std::nullopt);
}

} // namespace
