/*
 * Turns a file's bytes into an index of line starts and answers questions about single lines from
 * it. FromBytes converts UTF-16 and scans, FromScannedBytes settles the encoding, and Indexed
 * counts the lines and finds their starts, on another thread for a large text. The methods here
 * that read a line get it from Line, which waits for the starts it needs. They decode UTF-8
 * without checking it again, because text is marked Utf8 only after CheckUtf8 has accepted it.
 */
#include "page/SourceLines.h"

#include "page/BothAtOnce.h"
#include "page/LineSplit.h"
#include "page/PageOptions.h"
#include "platform/CharCells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <QStringDecoder>

namespace {

// Indexed by the byte less 0x80: byte 0x80 takes entry 0, U+20AC.
constexpr char32_t Cp1252High[32] = {
  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives 0 for a byte that cannot start a character: a continuation byte, 0xC0 and 0xC1 (overlong
// forms only), and 0xF5 and up (past U+10FFFF).
int SequenceLength(unsigned char Lead)
{
  if (Lead < 0x80)
    return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF)
    return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF)
    return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4)
    return 4;
  return 0;
}

// Decodes one well-formed sequence starting at P.
char32_t DecodeUtf8(const unsigned char* P, int Length)
{
  // Length must be 1 to 4 with that many bytes at P. For E2 82 AC the three-byte case joins
  // 0x2000, 0x80 and 0x2C into U+20AC.
  switch (Length) {
  case 1:
    return P[0];
  case 2:
    return ((P[0] & 0x1Fu) << 6) | (P[1] & 0x3Fu);
  case 3:
    return ((P[0] & 0x0Fu) << 12) | ((P[1] & 0x3Fu) << 6) | (P[2] & 0x3Fu);
  default:
    return ((P[0] & 0x07u) << 18) | ((P[1] & 0x3Fu) << 12) | ((P[2] & 0x3Fu) << 6) | (P[3] & 0x3Fu);
  }
}

// Whether any of the 8 bytes at P has its high bit set.
bool AnyNonAscii8(const unsigned char* P)
{
  std::uint64_t Word;
  // Copied rather than read through a cast pointer, as P may have any alignment. Byte order does
  // not matter to the mask.
  std::memcpy(&Word, P, sizeof Word);
  return (Word & 0x8080808080808080u) != 0;
}

bool HasUtf8Bom(std::string_view Text)
{
  return Text.size() >= 3 && Text.substr(0, 3) == "\xEF\xBB\xBF";
}

bool HasUtf16Bom(const char* Text, std::size_t Size)
{
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Text);
  return Size >= 2 && ((Bytes[0] == 0xFF && Bytes[1] == 0xFE) || (Bytes[0] == 0xFE && Bytes[1] == 0xFF));
}

bool HasUtf16Bom(const TFileData& Data)
{
  return HasUtf16Bom(Data.Bytes.get(), Data.Size);
}

// Text that is ASCII up to a byte is UTF-8 up to it.
TTextEncoding EncodingOf(const char* Text, const TTextScan& Scan)
{
  // Only the text before the first NUL is judged. Plain ASCII comes out as Windows1252: both
  // encodings read it alike, and a byte is then a character.
  const TUtf8Check Check = CheckUtf8(std::string_view(Text, Scan.Length).substr(Scan.FirstNonAscii));
  return Check.Valid && Check.NonAscii ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

// Text saved as UTF-16 with a byte order mark (as editors on Windows may
// save it), as UTF-8 without the mark; any other text as it is.
TFileData WithoutUtf16(TFileData Data)
{
  if (!HasUtf16Bom(Data))
    return Data;
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Data.Bytes.get());
  // The mark's first byte tells the byte order; decoding starts after its two bytes.
  QStringDecoder Decoder(Bytes[0] == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::Stateless);
  const QByteArray Utf8 = QString(Decoder(QByteArrayView(Data.Bytes.get() + 2, Data.Size - 2))).toUtf8();
  // Frees the UTF-16 bytes before room for the result is taken, so the two buffers are never held
  // together. Bytes must not be used from here on.
  Data.Bytes.reset();
  TFileData Converted{std::unique_ptr<char[]>(new char[static_cast<std::size_t>(Utf8.size()) + 1]),
                      static_cast<std::size_t>(Utf8.size())};
  std::memcpy(Converted.Bytes.get(), Utf8.constData(), Converted.Size);
  return Converted;
}

} // namespace

char32_t Windows1252ToUnicode(unsigned char Byte)
{
  // Outside 0x80 to 0x9F the byte is its own code point: 0xE9 gives U+00E9.
  return Byte >= 0x80 && Byte < 0xA0 ? Cp1252High[Byte - 0x80] : Byte;
}

TUtf8Check CheckUtf8(std::string_view Bytes)
{
  TUtf8Check Result;
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* End = P + Bytes.size();
  while (P < End) {
    // Skips ASCII eight bytes at a time, and only while eight are left, so the read stays inside
    // the text.
    if (End - P >= 8 && !AnyNonAscii8(P)) {
      P += 8;
      continue;
    }
    if (*P < 0x80) {
      ++P;
      continue;
    }
    // Set before the sequence is checked, so malformed bytes count as non-ASCII too.
    Result.NonAscii = true;
    const int Length = SequenceLength(*P);
    // A sequence cut off by the end is malformed. This has to come before the loop below, which
    // reads Length bytes.
    if (Length == 0 || End - P < Length) {
      Result.Valid = false;
      return Result;
    }
    for (int K = 1; K < Length; ++K)
      if ((P[K] & 0xC0) != 0x80) {
        Result.Valid = false;
        return Result;
      }
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if ((P[0] == 0xE0 && P[1] < 0xA0) || (P[0] == 0xED && P[1] >= 0xA0) ||
        (P[0] == 0xF0 && P[1] < 0x90) || (P[0] == 0xF4 && P[1] >= 0x90)) {
      Result.Valid = false;
      return Result;
    }
    P += Length;
  }
  return Result;
}

TSourceLines TSourceLines::FromText(std::string_view Text)
{
  // The index keeps its own copy, so Text need not outlive the call.
  TFileData Data{std::unique_ptr<char[]>(new char[Text.size() + 1]), Text.size()};
  std::memcpy(Data.Bytes.get(), Text.data(), Text.size());
  return FromBytes(std::move(Data));
}

TSourceLines TSourceLines::FromBytes(TFileData Source, const TLineLimits& Limits)
{
  // Must come before the scan: an ASCII letter in UTF-16 has a zero byte, which would end the text
  // there.
  TFileData Data = WithoutUtf16(std::move(Source));
  const TTextScan Scan = ScanText(Data.Bytes.get(), Data.Size);
  return FromScannedBytes(std::move(Data), Scan, Limits);
}

TSourceLines TSourceLines::FromScannedBytes(TFileData Data, const TTextScan& Scan, const TLineLimits& Limits)
{
  // The scan given was made on the raw UTF-16 bytes and is of no use after conversion, so
  // FromBytes makes a new one. It does not come back here twice: UTF-8 never holds the bytes 0xFE
  // or 0xFF.
  if (HasUtf16Bom(Data))
    return FromBytes(std::move(Data), Limits);
  // Needs the bytes before they are moved on in the next statement.
  const TTextEncoding Encoding = EncodingOf(Data.Bytes.get(), Scan);
  return Indexed(std::move(Data.Bytes), Data.Size, Scan, Encoding, Limits);
}

std::optional<TSourceLines> TSourceLines::FromMappedBytes(std::shared_ptr<const char[]> Bytes, std::size_t Size,
                                                         const TLineLimits& Limits)
{
  const char* Text = Bytes.get();
  const TTextScan Scan = ScanText(Text, Size);
  if (HasUtf16Bom(Text, Size) || EncodingOf(Text, Scan) != TTextEncoding::Windows1252)
    return std::nullopt;
  // Compares the whole text, not its longest line, with the line limit. That is stricter than
  // needed for short lines, but no line can then be too long, and the caller gets nothing instead
  // of an exception.
  if (CountLines(Text, Scan, 0) > Limits.Lines || Scan.Length > Limits.LineLength)
    return std::nullopt;
  return Indexed(std::move(Bytes), Size, Scan, TTextEncoding::Windows1252, Limits);
}

TSourceLines TSourceLines::Indexed(std::shared_ptr<const char[]> Bytes, std::size_t Size, const TTextScan& Scan,
                                   TTextEncoding Encoding, const TLineLimits& Limits)
{
  TSourceLines Lines;
  const char* Text = Bytes.get();
  const std::string_view All(Text, Scan.Length);
  Lines.FCutAtNul = Scan.Length < Size;
  Lines.FEncoding = Encoding;
  // The mark is skipped only in valid UTF-8; before malformed text its three bytes stay as
  // Windows-1252 characters.
  const std::size_t First = Encoding == TTextEncoding::Utf8 && HasUtf8Bom(All) ? 3 : 0;

  // Room for every line at once: growing would copy the index and leave
  // unused capacity behind.
  const std::size_t Counted = CountLines(Text, Scan, First);
  // Text with more lines than the limit never goes aside below, but to SplitLines, which is given
  // the limits.
  const std::size_t Room = std::min(Counted, Limits.Lines);
  Lines.FStarts = std::make_shared<TLineStarts>(Room);
  Lines.FCount = static_cast<int>(Room);
  Lines.FFirst = static_cast<std::uint32_t>(First);
  // A line of a large text cannot go past the limits that leave it aside:
  // nothing its split finds can fail.
  const bool Aside = Scan.Length >= LargeTextFrom && Counted <= Limits.Lines && Scan.Length <= Limits.LineLength;
  if (Aside) {
    // Found before the thread starts, because Line and Text may need it while the split still
    // runs. The thread fills only the starts.
    Lines.FLastEnd = LastLineEnd(Text, Scan, First);
    // The closure holds its own share of the bytes, so they outlive the split even if these lines
    // are dropped.
    Lines.FStarts->FindAside([Bytes, Scan, First, Room](std::uint32_t* Starts, const std::function<void(int)>& Publish,
                                                        const std::function<bool()>& Stopped) {
      SplitLinesInStretches(Bytes.get(), Scan, First, Room, Starts, Publish, Stopped);
    });
  } else {
    Lines.FLastEnd = SplitLines(Text, Scan, First, Limits, Lines.FStarts->Data());
    Lines.FStarts->Found();
  }
  // Moved last: the closure above has to copy the pointer while it is still set.
  Lines.FBytes = std::move(Bytes);
  return Lines;
}

std::string_view TSourceLines::Line(int Index) const
{
  // Index must be from 0 to Count() - 1; nothing here checks it.
  AwaitLine(Index);
  const std::uint32_t* Starts = FStarts->Data();
  const std::uint32_t Start = Starts[Index];
  // Never below Start, so the length cannot wrap round when the text is a mapped file that
  // changed.
  std::uint32_t End = std::max(FLastEnd, Start);
  if (Index + 1 < Count()) {
    const char* Text = FBytes.get();
    const std::uint32_t Next = Starts[Index + 1];
    if (Next <= Start)
      return {FBytes.get() + Start, 0};
    // Next - 1 is the last byte of the line break. In "ab\r\ncd" the starts are 0 and 4: End is 3,
    // the LF, then steps back over the CR to 2, leaving "ab".
    End = Next - 1;
    if (Text[End] == '\n' && End > Start && Text[End - 1] == '\r')
      --End;
  }
  return {FBytes.get() + Start, End - Start};
}

bool TSourceLines::Decode(int Index, std::u32string& Out, std::size_t MaxChars, std::size_t From) const
{
  // From may equal the line's length, which gives no characters; beyond it substr throws.
  const std::string_view Bytes = Line(Index).substr(From);
  Out.clear();
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* End = P + Bytes.size();
  if (FEncoding == TTextEncoding::Windows1252) {
    for (const auto* Stop = P + std::min(Bytes.size(), MaxChars); P < Stop; ++P)
      Out.push_back(Windows1252ToUnicode(*P));
    return P == End;
  }
  // Needs no check that a sequence fits: line breaks are ASCII, so a line never ends inside a
  // character.
  while (P < End && Out.size() < MaxChars) {
    const int Length = SequenceLength(*P);
    Out.push_back(DecodeUtf8(P, Length));
    P += Length;
  }
  return P == End;
}

std::size_t TSourceLines::ByteLength(std::u32string_view Chars) const
{
  if (FEncoding == TTextEncoding::Windows1252)
    return Chars.size();
  std::size_t Bytes = 0;
  // U+20AC counts 3 bytes here, but 1 in Windows-1252 above.
  for (const char32_t Ch : Chars)
    Bytes += Ch < 0x80 ? 1 : Ch < 0x800 ? 2 : Ch < 0x10000 ? 3 : 4;
  return Bytes;
}

char32_t TSourceLines::FirstChar(int Index) const
{
  const std::string_view Bytes = Line(Index);
  // 0 is free to mean an empty line because the text ends at its first NUL.
  if (Bytes.empty())
    return 0;
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  if (FEncoding == TTextEncoding::Windows1252)
    return Windows1252ToUnicode(*P);
  const int Length = SequenceLength(*P);
  return DecodeUtf8(P, Length);
}

char32_t TSourceLines::FirstCharAfter(int Index) const
{
  for (int I = Index + 1; I < Count(); ++I)
    if (const char32_t First = FirstChar(I))
      return First;
  return 0;
}

std::string_view TSourceLines::Text() const
{
  if (FCount == 0)
    return {};
  // Needs no wait for the split, as both ends are set before it starts.
  return {FBytes.get() + FFirst, FLastEnd - FFirst};
}

int TSourceLines::LineOfOffset(std::size_t Offset) const
{
  if (FCount == 0)
    return 0;
  // The search below may look at any start, so all must be found.
  FStarts->WaitFor(FCount);
  const std::uint32_t* Starts = FStarts->Data();
  const auto After = std::upper_bound(Starts, Starts + FCount, Offset);
  return std::max(0, static_cast<int>(After - Starts) - 1);
}

namespace {

// The cells of the UTF-8 character whose lead byte is at P: a lead byte
// below 0xCC starts a character below U+0300, one cell wide.
int CellsAt(const unsigned char* P)
{
  return *P < 0xCC ? 1 : CellsOf(DecodeUtf8(P, SequenceLength(*P)));
}

} // namespace

std::int64_t TSourceLines::Cells(int Index, int TabWidth, std::size_t MaxChars) const
{
  const std::string_view Bytes = Line(Index);
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const bool Utf8 = FEncoding == TTextEncoding::Utf8;
  // Tabs one cell wide and characters below U+0300: a cell a character,
  // counted without the branches a tab or a wide character takes.
  // Wrapping counts the cells of every line longer than a row.
  const bool Narrow = !Utf8 || std::none_of(P, P + Bytes.size(), [](unsigned char Byte) { return Byte >= 0xCC; });
  // A character takes at least one byte, so with MaxChars no less than the byte count nothing is
  // cut off.
  if (TabWidth == 1 && MaxChars >= Bytes.size() && Narrow)
    return Utf8 ? std::count_if(Bytes.begin(), Bytes.end(),
                                [](char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0u) != 0x80u; })
                : static_cast<std::int64_t>(Bytes.size());
  std::int64_t Result = 0;
  std::size_t Chars = 0;
  for (std::size_t Byte = 0; Byte < Bytes.size(); ++Byte) {
    // A UTF-8 continuation byte is part of the character before it.
    if (Utf8 && (P[Byte] & 0xC0u) == 0x80u)
      continue;
    // Tested as a character starts: with MaxChars 2, the third one ends the count.
    if (Chars++ == MaxChars)
      break;
    // A tab's width depends on the cells before it: after 3 cells, with TabWidth 8, it adds 5.
    Result += P[Byte] == '\t' ? TabCells(Result, TabWidth) : Narrow ? 1 : CellsAt(P + Byte);
  }
  return Result;
}

std::int64_t TSourceLines::Chars(int Index) const
{
  const std::string_view Bytes = Line(Index);
  if (FEncoding == TTextEncoding::Windows1252)
    return static_cast<std::int64_t>(Bytes.size());
  // Each character has just one byte that is not a continuation byte: C3 A9 counts once.
  return std::count_if(Bytes.begin(), Bytes.end(),
                       [](char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0u) != 0x80u; });
}

// A character of no width belongs to the one before it: a place never
// falls between them.
TCharPlace TSourceLines::LastCharAtOrBefore(int Index, TCharPlace From, std::int64_t Cell, int TabWidth) const
{
  const std::string_view Bytes = Line(Index);
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const bool Utf8 = FEncoding == TTextEncoding::Utf8;
  // The answer when From already lies past Cell or at the line's end.
  TCharPlace Last = From;
  std::int64_t Next = From.Cell;
  for (std::size_t Byte = From.Byte; Byte < Bytes.size() && Next <= Cell; ++Byte) {
    if (Utf8 && (P[Byte] & 0xC0u) == 0x80u)
      continue;
    const int Width = P[Byte] == '\t' ? TabCells(Next, TabWidth) : Utf8 ? CellsAt(P + Byte) : 1;
    // For "a\tb" with TabWidth 4 and Cell 2, the tab at byte 1 and cell 1 becomes Last; Next is
    // then 4, past Cell, and ends the loop.
    if (Width > 0 || Byte == From.Byte)
      Last = {Byte, Next};
    Next += Width;
  }
  return Last;
}

TCharPlace TSourceLines::PlaceOfByte(int Index, TCharPlace From, std::size_t Byte, int TabWidth) const
{
  const auto* P = reinterpret_cast<const unsigned char*>(Line(Index).data());
  const bool Utf8 = FEncoding == TTextEncoding::Utf8;
  std::int64_t Cell = From.Cell;
  // Byte must lie within the line and not before From. From.Cell must be the true cell, or tabs
  // come out too wide or too narrow.
  for (std::size_t At = From.Byte; At < Byte; ++At)
    if (!Utf8 || (P[At] & 0xC0u) != 0x80u)
      Cell += P[At] == '\t' ? TabCells(Cell, TabWidth) : Utf8 ? CellsAt(P + At) : 1;
  return {Byte, Cell};
}

// Gives up only this object's share: a Buffer() taken earlier keeps its bytes.
void TSourceLines::Clear()
{
  *this = TSourceLines();
}
