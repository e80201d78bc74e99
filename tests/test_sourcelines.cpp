#include "page/SourceLines.h"

#include "page/SourceFile.h"
#include "platform/CharCells.h"
#include "tests/support/Printable.h"
#include "tests/support/TempDir.h"

#include "tests/support/RecordingCanvas.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TSourceLines Load(const std::string& Bytes, const TLineLimits& Limits = {})
{
  TFileData Data;
  Data.Bytes.reset(new char[Bytes.size() + 1]);
  std::memcpy(Data.Bytes.get(), Bytes.data(), Bytes.size());
  Data.Size = Bytes.size();
  return TSourceLines::FromBytes(std::move(Data), Limits);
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
  *Out << '"' << Printable(Case.Bytes, TEscape::AllButAscii) << '"';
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

// A text large enough to be split on two threads: lines of 15 bytes, then
// Special starting at Offset (after a line of Offset % 16 'y'), then lines
// of 15 bytes again. Gives the number of lines before the line of 'y'.
int LargeText(std::string& Text, std::size_t Offset, const std::string& Special)
{
  const std::size_t Size = (std::size_t{4} << 20) + 4096;
  const std::string Filler = std::string(15, 'x') + "\n";
  Text.clear();
  Text.reserve(Size + Filler.size() + Special.size());
  while (Text.size() + Filler.size() <= Offset)
    Text += Filler;
  const int Before = static_cast<int>(Text.size() / Filler.size());
  Text.append(Offset - Text.size(), 'y');
  Text += Special;
  while (Text.size() < Size)
    Text += Filler;
  return Before;
}

// Breaks, NULs and bytes beyond ASCII at every offset around the middle
// of a large text, where its split is cut in two, and around the edge of a
// stretch split aside. A large text is split aside unless a line could go
// past the limits: then both halves at once, before it is loaded.
TEST(LoadingLines, LargeTextAcrossItsMiddle)
{
  const std::size_t Middle = (std::size_t{2} << 20) + 2048;
  const std::size_t StretchEdge = std::size_t{2} << 20;
  const std::string Filler(15, 'x');
  const struct {
    std::string Special;
    // The lines after the line of 'y' up to the end of Special, and
    // whether Special ends the text.
    std::vector<std::string> Next;
    bool EndsText;
    TTextEncoding Encoding;
  } Cases[] = {
    {"\r\nzz\n", {"zz"}, false, Ansi},
    {"\rzz\r", {"zz"}, false, Ansi},
    {"\nzz\n", {"zz"}, false, Ansi},
    {"\n\rzz\n", {"", "zz"}, false, Ansi},
    {"\n\xC3\xA9\n", {"\xC3\xA9"}, false, Utf8},
    {"\n\xE9\n", {"\xE9"}, false, Ansi},
    {std::string("\r\0\r\n", 4), {}, true, Ansi},
    {std::string("\n\xC3\xA9\0\xE9", 5), {"\xC3\xA9"}, true, Utf8},
  };
  std::string Text;
  for (const auto& Case : Cases)
    for (const std::size_t Edge : {Middle, StretchEdge})
      for (std::size_t Offset = Edge - 40; Offset <= Edge + 40; ++Offset)
        for (const bool Aside : {true, false}) {
          const int Before = LargeText(Text, Offset, Case.Special);
          const TSourceLines Lines = Load(Text, Aside ? TLineLimits{} : TLineLimits{1'000'000, 1000});
          SCOPED_TRACE(::testing::PrintToString(Case.Special) + " at " + std::to_string(Offset) +
                       (Aside ? " aside" : " at once"));
          const int Rest = Case.EndsText ? 0 : static_cast<int>((Text.size() - Offset - Case.Special.size()) / 16);
          ASSERT_EQ(Lines.Count(), Before + 1 + static_cast<int>(Case.Next.size()) + Rest);
          EXPECT_EQ(Lines.Encoding(), Case.Encoding);
          EXPECT_EQ(Lines.Line(Before - 1), Filler);
          EXPECT_EQ(Lines.Line(Before), std::string(Offset % 16, 'y'));
          for (std::size_t K = 0; K < Case.Next.size(); ++K)
            EXPECT_EQ(Lines.Line(Before + 1 + static_cast<int>(K)), Case.Next[K]);
          if (Rest > 0) {
            EXPECT_EQ(Lines.Line(Before + 1 + static_cast<int>(Case.Next.size())), Filler);
            EXPECT_EQ(Lines.Line(Lines.Count() - 1), Filler);
          }
        }
}

// The limits on a large text: the first line past them is the one named,
// wherever the text's split is cut.
TEST(LoadingLines, LimitsOfALargeText)
{
  const std::size_t Middle = (std::size_t{2} << 20) + 2048;
  const TLineLimits Limits{1'000'000, 100};
  const struct {
    std::size_t Offset;
    std::size_t Length;
    // Whether a line far into the back half is too long as well.
    bool AlsoInBack;
  } LongLines[] = {
    {Middle - 150, 300, false}, // across the middle
    {Middle - 150, 300, true},
    {Middle - 40, 101, false},  // the same, just past the limit
    {Middle + 500, 200, false}, // in the back half
    {1000, 101, true},          // in the front half
  };
  std::string Text;
  for (const auto& Long : LongLines) {
    SCOPED_TRACE(Long.Offset);
    const int Before = LargeText(Text, Long.Offset, std::string(Long.Length - Long.Offset % 16, 'L') + "\r\n");
    if (Long.AlsoInBack)
      Text.replace(Middle + 5000, 200, 200, 'L');
    try {
      Load(Text, Limits);
      ADD_FAILURE() << "loaded";
    } catch (const ETextTooLarge& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("line %1 is longer than 100 bytes").arg(Before + 1));
    }
  }
  // Exactly at the limit, across the middle, it loads.
  LargeText(Text, Middle - 50, std::string(100 - (Middle - 50) % 16, 'L') + "\r\n");
  EXPECT_NO_THROW(Load(Text, Limits));
  // More lines than the limit: the first line too many is refused.
  try {
    Load(Text, TLineLimits{100'000, 100});
    ADD_FAILURE() << "loaded";
  } catch (const ETextTooLarge& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("it has more than 100000 lines"));
  }
}

// A large file is read in two halves at once, a chunk of 2 MB at a time,
// and scanned as it comes in: the same lines as from memory with breaks,
// NULs and bytes beyond ASCII at the edges of the chunks and of the halves.
TEST(LoadingLines, LargeFileAsFromMemory)
{
  const std::size_t Mid = (std::size_t{2} << 20) + 2048;
  const std::size_t Edges[] = {std::size_t{2} << 20, Mid, Mid + (std::size_t{2} << 20)};
  const std::string Specials[] = {"\r\nzz\n", "\rzz\r", "\n\xC3\xA9\n", "\n\xE9\n", std::string("\r\0\r\n", 4)};
  const TTempDir Dir;
  const QString Path = Dir.Path(QStringLiteral("large.pas"));
  std::string Text;
  for (const std::size_t Edge : Edges)
    for (const std::string& Special : Specials)
      for (const std::size_t Offset : {Edge - 65, Edge - 1, Edge}) {
        SCOPED_TRACE(::testing::PrintToString(Special) + " at " + std::to_string(Offset));
        LargeText(Text, Offset, Special);
        Dir.Write(QStringLiteral("large.pas"), QByteArray::fromStdString(Text));
        const TSourceLines Read = ReadSourceFile(Path);
        const TSourceLines Held = Load(Text);
        ASSERT_EQ(Read.Count(), Held.Count());
        EXPECT_EQ(Read.Encoding(), Held.Encoding());
        EXPECT_EQ(Read.CutAtNul(), Held.CutAtNul());
        int Line = 0;
        while (Line < Read.Count() && Read.Line(Line) == Held.Line(Line))
          ++Line;
        EXPECT_EQ(Line, Read.Count()) << "first different line";
      }
  // Saved as UTF-16: converted as a small file is.
  const std::u16string Wide = u"\uFEFF" + std::u16string((std::size_t{3} << 20), u'\u00E9') + u"\r\nx";
  Dir.Write(QStringLiteral("large.pas"),
            QByteArray(reinterpret_cast<const char*>(Wide.data()), static_cast<qsizetype>(Wide.size() * 2)));
  const TSourceLines Read = ReadSourceFile(Path);
  ASSERT_EQ(Read.Count(), 2);
  EXPECT_EQ(Read.Encoding(), Utf8);
  EXPECT_EQ(Read.Line(1), "x");
}

// A large file of 8-bit text is read where it lies in the page cache, so
// a change of the file shows in its lines. One that shrinks after it is
// loaded, or between its mapping and its scan, reads as NULs past its new
// end, where the pages it lost would stop the program. UTF-8 text is held
// in bytes of its own, as its decoding trusts its check.
TEST(LoadingLines, LargeFileThatShrinksWhileItIsRead)
{
  const TTempDir Dir;
  const QString Path = Dir.Path(QStringLiteral("shrinking.pas"));
  const QByteArray File = QFile::encodeName(Path);
  std::string Text;
  LargeText(Text, 0, "x\n");
  const struct {
    const char* Name;
    std::string Tail;
    bool OwnBytes;
  } Cases[] = {{"Windows-1252", "\xE9\n", false}, {"UTF-8", "\xC3\xA9\n", true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Dir.Write(QStringLiteral("shrinking.pas"), QByteArray::fromStdString(Text + Case.Tail));
    const TSourceLines Lines = ReadSourceFile(Path);
    const TSourceLines Held = Load(Text + Case.Tail);
    ASSERT_EQ(::truncate(File.constData(), 4096), 0);
    ASSERT_EQ(Lines.Count(), Held.Count());
    std::u32string Chars;
    for (int Line = 0; Line < Lines.Count(); ++Line) {
      const std::string_view Read = Lines.Line(Line);
      ASSERT_EQ(Read.size(), Held.Line(Line).size()) << Line;
      std::string Expected(Held.Line(Line));
      const auto Offset = static_cast<std::size_t>(Read.data() - Lines.Text().data());
      for (std::size_t Byte = 0; Byte < Expected.size() && !Case.OwnBytes; ++Byte)
        if (Offset + Byte >= 4096)
          Expected[Byte] = '\0';
      ASSERT_EQ(Read, Expected) << Line;
      Lines.Decode(Line, Chars);
    }
  }
  Dir.Write(QStringLiteral("shrinking.pas"), QByteArray::fromStdString(Text));
  const TRegularFile Open(Path, TSourceLines::MaxFileSize);
  std::shared_ptr<const char[]> Mapped = Open.Map();
  ASSERT_TRUE(Mapped);
  ASSERT_EQ(::truncate(File.constData(), 0), 0);
  const std::optional<TSourceLines> Lines = TSourceLines::FromMappedBytes(std::move(Mapped), Open.Size(), {});
  ASSERT_TRUE(Lines);
  EXPECT_EQ(Lines->Count(), 0);
  EXPECT_TRUE(Lines->CutAtNul());
}

// What reading gives for files that are not plain text on disk: nothing
// to show, or a clear error at once; a FIFO with no writer is refused
// without waiting for one.
TEST(LoadingLines, FilesOfEveryKind)
{
  const TTempDir Dir;
  const QString Fifo = Dir.Path(QStringLiteral("pipe.pas"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const struct {
    QString Path;
    // Empty for a file that loads, with no line.
    QString Error;
  } Cases[] = {
    {Dir.Write(QStringLiteral("empty.pas"), {}), {}},
    {Fifo, QStringLiteral("Cannot open file %1: not a regular file").arg(Fifo)},
    {QStringLiteral("/dev/zero"), QStringLiteral("Cannot open file /dev/zero: not a regular file")},
    {Dir.Path(QString()), QStringLiteral("Cannot open file %1: not a regular file").arg(Dir.Path(QString()))},
    // A regular file whose read fails.
    {QStringLiteral("/proc/self/mem"), QStringLiteral("Cannot open file /proc/self/mem: Input/output error")},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path.toStdString());
    try {
      const TSourceLines Lines = ReadSourceFile(Case.Path);
      EXPECT_TRUE(Case.Error.isEmpty()) << "loaded";
      EXPECT_EQ(Lines.Count(), 0);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), Case.Error);
    }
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

// Cells of one line, in both encodings, with and without a tab and a
// limit on the characters counted.
struct TCellsCase {
  const char* Text;
  int TabWidth;
  std::size_t MaxChars;
  std::int64_t Cells;
};

void PrintTo(const TCellsCase& Case, std::ostream* Out)
{
  *Out << '"' << Printable(Case.Text, TEscape::AllButAscii) << "\" tab " << Case.TabWidth;
  if (Case.MaxChars != std::u32string::npos)
    *Out << " at most " << Case.MaxChars;
}

class CountingCells : public ::testing::TestWithParam<TCellsCase> {};

TEST_P(CountingCells, OfTheFirstLine)
{
  const TCellsCase& Case = GetParam();
  EXPECT_EQ(Load(Case.Text).Cells(0, Case.TabWidth, Case.MaxChars), Case.Cells);
}

constexpr std::size_t All = std::u32string::npos;

INSTANTIATE_TEST_SUITE_P(
  Lines, CountingCells,
  ::testing::Values(
    // Windows-1252: a byte a character.
    TCellsCase{"\xE9\tb\r\n", 1, All, 3}, TCellsCase{"\xE9\tb\r\n", 4, All, 5},
    TCellsCase{"\xE9\tb\n", 1, 2, 2}, TCellsCase{"\xE9\tb\n", 1, 3, 3}, TCellsCase{"ab\t\tc", 3, All, 7},
    // UTF-8: continuation bytes add no cell.
    TCellsCase{"\xC3\xA9\tx\xE2\x82\xAC\n", 1, All, 4}, TCellsCase{"\xC3\xA9\tx\xE2\x82\xAC", 4, All, 6},
    TCellsCase{"\xC3\xA9\xC3\xA9\xC3\xA9", 1, 2, 2}, TCellsCase{"\xC3\xA9\xC3\xA9\xC3\xA9", 1, 4, 3},
    // Wide characters take two cells, marks none: an emoji, hangul, a
    // decomposed letter with two marks, a tab stop after a wide character.
    TCellsCase{"\xF0\x9F\x98\x80\t", 1, All, 3}, TCellsCase{"\n", 1, All, 0},
    TCellsCase{"'\xEA\xB0\x80\xEB\x82\x98';", 1, All, 7}, TCellsCase{"O\xCC\x9B\xCC\x81x", 1, All, 2},
    TCellsCase{"\xE6\x97\xA5\tx", 4, All, 5}, TCellsCase{"\xE6\x97\xA5\xE6\x9C\xACx", 1, 1, 2}));

// What a character takes on the grid.
TEST(CharacterCells, FollowEastAsianWidthAndMarks)
{
  const std::pair<char32_t, int> Cases[] = {
    {U'A', 1},      {U'\t', 1},      {U'\u00E9', 1},  {U'\u20AC', 1},  {U'\u2019', 1},  // narrow, ambiguous
    {U'\u65E5', 2}, {U'\u30AB', 2},  {U'\uAC00', 2},  {U'\uFF21', 2},  {U'\u3000', 2},  // CJK, kana, hangul, fullwidth
    {U'\U0001F600', 2}, {U'\U0001F1E6', 2}, {U'\u231A', 2}, {U'\u2764', 1},          // emoji presentation or text
    {U'\u0301', 0}, {U'\u031B', 0},  {U'\u20DD', 0},  {U'\u200B', 0},  {U'\u200D', 0},  // marks, zero width
    {U'\uFEFF', 0}, {U'\u1161', 0},
  };
  for (const auto& [Ch, Cells] : Cases)
    EXPECT_EQ(CellsOf(Ch), Cells) << std::hex << static_cast<unsigned>(Ch);
}

} // namespace
