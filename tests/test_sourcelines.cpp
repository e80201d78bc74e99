#include "page/SourceLines.h"

#include "tests/support/RecordingCanvas.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TSourceLines Load(const std::string& Bytes)
{
  TFileData Data;
  Data.Bytes.reset(new char[Bytes.size() + 1]);
  std::memcpy(Data.Bytes.get(), Bytes.data(), Bytes.size());
  Data.Size = Bytes.size();
  return TSourceLines::FromBytes(std::move(Data));
}

QStringList Shown(const TSourceLines& Lines)
{
  QStringList Result;
  std::u32string Text;
  for (int I = 0; I < Lines.Count(); ++I) {
    Lines.Decode(I, Text);
    Result << QString::fromUcs4(Text.data(), static_cast<qsizetype>(Text.size()));
  }
  return Result;
}

struct TLoadCase {
  std::string Bytes;
  QStringList Lines;
  TTextEncoding Encoding;
};

void PrintTo(const TLoadCase& Case, std::ostream* Out)
{
  *Out << ::testing::PrintToString(Case.Bytes);
}

class Loading : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(Loading, SplitsAndDecodes)
{
  const TSourceLines Lines = Load(GetParam().Bytes);
  EXPECT_EQ(Shown(Lines), GetParam().Lines);
  EXPECT_EQ(Lines.Encoding(), GetParam().Encoding);
}

constexpr auto Ansi = TTextEncoding::Windows1252;
constexpr auto Utf8 = TTextEncoding::Utf8;

INSTANTIATE_TEST_SUITE_P(
  Files, Loading,
  ::testing::Values(
    TLoadCase{"", {}, Ansi},
    TLoadCase{"\n", {""}, Ansi},
    TLoadCase{"a", {"a"}, Ansi},
    TLoadCase{"a\r\nb\r\n", {"a", "b"}, Ansi},          // CR LF; a final break adds no line
    TLoadCase{"a\rb\r", {"a", "b"}, Ansi},              // CR alone
    TLoadCase{"a\nb", {"a", "b"}, Ansi},                // LF alone
    TLoadCase{"a\n\rb", {"a", "", "b"}, Ansi},          // LF CR is two breaks
    TLoadCase{"a\n\n", {"a", ""}, Ansi},
    TLoadCase{"\r\n\r\n", {"", ""}, Ansi},
    TLoadCase{std::string("a\nb\0c\nd", 7), {"a", "b"}, Ansi}, // the text ends at NUL
    TLoadCase{std::string("\0abc", 4), {}, Ansi},
    TLoadCase{"caf\xC3\xA9\n\xF0\x9F\x98\x80!", {"café", "😀!"}, Utf8},
    TLoadCase{"caf\xE9 \x80", {"café €"}, Ansi},                 // 8-bit text is Windows-1252
    TLoadCase{"\x81\x8D", {"\u0081\u008D"}, Ansi},               // bytes it leaves undefined
    TLoadCase{"ok \xC3\x28", {"ok Ã("}, Ansi},                   // broken UTF-8
    TLoadCase{"\xED\xA0\x80", {"í\u00A0€"}, Ansi},               // an encoded surrogate
    TLoadCase{"\xC0\xAF", {"À¯"}, Ansi},                         // an overlong form
    TLoadCase{"\xEF\xBB\xBFunit\r\nx", {"unit", "x"}, Utf8},     // the byte-order mark is not shown
    TLoadCase{"\xEF\xBB\xBF", {}, Utf8},
    TLoadCase{"\xEF\xBB\xBF\n", {""}, Utf8},
    // UTF-16 with a byte-order mark, as editors on Windows save it.
    TLoadCase{std::string("\xFF\xFE" "p\0:\0=\0\r\0\n\0\xE9\0\x3D\xD8\x00\xDE", 18), {"p:=", "é😀"}, Utf8},
    TLoadCase{std::string("\xFE\xFF\0b\0e\0g\0\n\0x", 12), {"beg", "x"}, Ansi},
    TLoadCase{std::string("\xFF\xFE" "a\0\0\0b\0", 8), {"a"}, Ansi},   // a NUL still ends it
    TLoadCase{std::string("\xFF\xFE" "a\0b", 5), {"a\uFFFD"}, Utf8},     // an odd byte at the end
    TLoadCase{"\xFF\xFE", {}, Ansi}));

// Lines of every length around the 8- and 16-byte steps of the search,
// joined by each kind of break.
TEST(LoadingLines, BreaksAtEveryOffsetOfALongText)
{
  for (const std::string Break : {"\n", "\r", "\r\n"}) {
    std::string Bytes;
    QStringList Expected;
    for (int Length = 0; Length <= 40; ++Length) {
      const std::string Line(static_cast<std::size_t>(Length), static_cast<char>('a' + Length % 26));
      Bytes += Line + Break;
      Expected << QString::fromStdString(Line);
    }
    EXPECT_EQ(Shown(Load(Bytes)), Expected) << ::testing::PrintToString(Break);
  }
}

// A break, or a NUL that ends the text, at every offset across the edges
// of the 64-byte blocks the split reads: a CR LF pair split by an edge is
// still one break.
TEST(LoadingLines, BreaksAndNulsAcrossBlockEdges)
{
  const struct {
    std::string After;
    QStringList Rest;
  } Cases[] = {
    {"\r\ny\r\n", {"y"}},
    {"\ry\r", {"y"}},
    {"\ny", {"y"}},
    {"\n\r", {""}},
    {std::string("\0\ny", 3), {}},
    {std::string("\r\0\ny", 4), {}},
  };
  for (const auto& Case : Cases)
    for (int Offset = 1; Offset <= 140; ++Offset) {
      const std::string Line(static_cast<std::size_t>(Offset), 'x');
      const TSourceLines Lines = Load(Line + Case.After);
      EXPECT_EQ(Shown(Lines), QStringList{QString::fromStdString(Line)} + Case.Rest)
        << ::testing::PrintToString(Case.After) << " after " << Offset;
      EXPECT_EQ(Lines.Line(0), Line);
    }
}

// A character that decides the encoding, after every length of ASCII text.
TEST(LoadingLines, EncodingDecidedByAByteAtAnyOffset)
{
  for (int Offset = 0; Offset <= 40; ++Offset) {
    const std::string Ascii(static_cast<std::size_t>(Offset), 'x');
    EXPECT_EQ(Load(Ascii + "\xC3\xA9" + Ascii).Encoding(), Utf8) << Offset;
    EXPECT_EQ(Load(Ascii + "\xC3" + Ascii).Encoding(), Ansi) << Offset;
    EXPECT_EQ(Load(Ascii + "\xE9").Encoding(), Ansi) << Offset;
    EXPECT_EQ(Load(Ascii + Ascii).Encoding(), Ansi) << Offset;
  }
}

TEST(LoadingLines, RawLinesAndFirstCharacters)
{
  const TSourceLines Lines = Load("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\r\n  x\n/");
  ASSERT_EQ(Lines.Count(), 4);
  EXPECT_EQ(Lines.Line(0), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Lines.Line(1), "");
  EXPECT_EQ(Lines.FirstChar(0), U'é');
  EXPECT_EQ(Lines.FirstChar(1), 0u);
  EXPECT_EQ(Lines.FirstChar(2), U' ');
  EXPECT_EQ(Lines.FirstChar(3), U'/');
}

} // namespace
