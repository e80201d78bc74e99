#include "page/LineSplit.h"

#include "page/BothAtOnce.h"
#include "page/ByteSearch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>

namespace {

constexpr std::size_t Block = 64;

// Bits for the bytes of a block of 64, the first byte in the lowest bit.
struct TBlockMasks {
  std::uint64_t Nul = 0;
  std::uint64_t Lf = 0;
  std::uint64_t Cr = 0;
  std::uint64_t High = 0;
};

// Inlined: the split asks for every block, and leaves most masks unused.
[[gnu::always_inline]] inline TBlockMasks MasksOf(const char* P)
{
  TBlockMasks Masks;
  for (int Part = 0; Part < 4; ++Part) {
    const char* Q = P + 16 * Part;
    const int Shift = 16 * Part;
    Masks.Nul |= std::uint64_t{MatchMask16<'\0'>(Q)} << Shift;
    Masks.Lf |= std::uint64_t{MatchMask16<'\n'>(Q)} << Shift;
    Masks.Cr |= std::uint64_t{MatchMask16<'\r'>(Q)} << Shift;
    Masks.High |= std::uint64_t{HighBitMask16(Q)} << Shift;
  }
  return Masks;
}

// The bytes that end a line: an LF, and a CR that no LF follows. NextLf
// says whether the byte after the block is an LF.
std::uint64_t LineEnds(const TBlockMasks& Masks, bool NextLf)
{
  return Masks.Lf | (Masks.Cr & ~((Masks.Lf >> 1) | (std::uint64_t{NextLf} << 63)));
}

// The set bits of a mask. std::popcount is a library call on baseline
// x86-64, once a block here.
int BitCount(std::uint64_t Bits)
{
  Bits -= (Bits >> 1) & 0x5555555555555555u;
  Bits = (Bits & 0x3333333333333333u) + ((Bits >> 2) & 0x3333333333333333u);
  Bits = (Bits + (Bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((Bits * 0x0101010101010101u) >> 56);
}

// The 64 bytes from Offset, or the bytes up to End padded with blanks,
// which are none of the bytes looked for.
const char* BlockAt(const char* Text, std::size_t Offset, std::size_t End, char (&Padded)[Block])
{
  if (End - Offset >= Block)
    return Text + Offset;
  std::memset(Padded, ' ', Block);
  std::memcpy(Padded, Text + Offset, End - Offset);
  return Padded;
}

// The second pass over one stretch of the text.
class TLineSplit {
public:
  TLineSplit(const char* Text, std::size_t Length, const TLineLimits& Limits, std::uint32_t* Starts)
    : FText(Text), FLength(Length), FLimits(Limits), FStarts(Starts), FLastEnd(static_cast<std::uint32_t>(Length))
  {
  }

  // The lines after the line ends in [Begin, End). The line in progress
  // at Begin is numbered Added and starts at Start or, across the cut,
  // before it. Begin is a multiple of 64, and so is End unless it ends the
  // text.
  void Split(std::size_t Begin, std::size_t End, std::size_t Start, std::size_t Added);

  // The start of the line in progress at the stretch's end, the lines so
  // far, and the first line end in the stretch (the text's length for
  // none).
  std::size_t Start() const { return FStart; }
  std::size_t Added() const { return FAdded; }
  std::size_t FirstEnd() const { return FFirstEnd; }
  std::uint32_t LastEnd() const { return FLastEnd; }
  void CheckLength(std::size_t Start, std::size_t End, std::size_t Line) const;
  // Where the line whose break is at End ends: before a CR LF pair or the
  // lone break. A CR before an LF is always in the LF's line.
  std::size_t ContentEnd(std::size_t End) const
  {
    return FText[End] == '\n' && End > 0 && FText[End - 1] == '\r' ? End - 1 : End;
  }

private:
  const char* FText;
  std::size_t FLength;
  const TLineLimits& FLimits;
  std::uint32_t* FStarts;
  std::uint32_t FLastEnd;
  std::size_t FStart = 0;
  std::size_t FAdded = 0;
  std::size_t FFirstEnd = 0;
};

void TLineSplit::CheckLength(std::size_t Start, std::size_t End, std::size_t Line) const
{
  if (End - Start > FLimits.LineLength)
    throw ETextTooLarge(QStringLiteral("line %1 is longer than %2 bytes").arg(Line).arg(FLimits.LineLength));
}

void TLineSplit::Split(std::size_t Begin, std::size_t End, std::size_t Start, std::size_t Added)
{
  FFirstEnd = FLength;
  char Padded[Block];
  for (std::size_t At = Begin; At < End; At += Block) {
    const TBlockMasks Masks = MasksOf(BlockAt(FText, At, End, Padded));
    for (std::uint64_t Ends = LineEnds(Masks, At + Block < FLength && FText[At + Block] == '\n'); Ends != 0;
         Ends &= Ends - 1) {
      const std::size_t LineEnd = At + static_cast<std::size_t>(std::countr_zero(Ends));
      FFirstEnd = std::min(FFirstEnd, LineEnd);
      if (LineEnd - Start > FLimits.LineLength)
        CheckLength(Start, ContentEnd(LineEnd), Added);
      if (LineEnd + 1 < FLength) {
        if (Added == FLimits.Lines)
          throw ETextTooLarge(QStringLiteral("it has more than %1 lines").arg(FLimits.Lines));
        FStarts[Added++] = static_cast<std::uint32_t>(LineEnd + 1);
      } else {
        FLastEnd = static_cast<std::uint32_t>(ContentEnd(LineEnd));
      }
      Start = LineEnd + 1;
    }
  }
  FStart = Start;
  FAdded = Added;
}

} // namespace

TTextScan ScanText(const char* Text, std::size_t Size)
{
  if (Size < LargeTextFrom)
    return ScanStretch(Text, 0, Size, Size);
  const std::size_t Mid = Middle(Size);
  TTextScan Front;
  TTextScan Back;
  BothAtOnce([&] { Front = ScanStretch(Text, 0, Mid, Size); }, [&] { Back = ScanStretch(Text, Mid, Size, Size); });
  return HalvesJoined(Front, Mid, Back);
}

TTextScan ScanStretch(const char* Text, std::size_t Begin, std::size_t End, std::size_t Size)
{
  TTextScan Scan{End, End, 0, 0, 0};
  char Padded[Block];
  for (std::size_t At = Begin; At < End; At += Block) {
    const TBlockMasks Masks = MasksOf(BlockAt(Text, At, End, Padded));
    std::uint64_t Ends = LineEnds(Masks, At + Block < Size && Text[At + Block] == '\n');
    std::uint64_t High = Masks.High;
    if (Masks.Nul != 0) {
      const std::uint64_t Before = (Masks.Nul & (~Masks.Nul + 1)) - 1;
      Ends &= Before;
      High &= Before;
      Scan.Length = At + static_cast<std::size_t>(std::countr_zero(Masks.Nul));
    }
    if (High != 0 && Scan.FirstNonAscii == End)
      Scan.FirstNonAscii = At + static_cast<std::size_t>(std::countr_zero(High));
    Scan.LineEnds += static_cast<std::size_t>(BitCount(Ends));
    if (Masks.Nul != 0)
      break;
  }
  Scan.FirstNonAscii = std::min(Scan.FirstNonAscii, Scan.Length);
  return Scan;
}

std::size_t Middle(std::size_t Size)
{
  return Size / 2 / Block * Block;
}

TTextScan Joined(const TTextScan& Front, std::size_t FrontEnd, const TTextScan& Back)
{
  if (Front.Length < FrontEnd)
    return Front;
  TTextScan Both = Back;
  Both.LineEnds += Front.LineEnds;
  if (Front.FirstNonAscii < FrontEnd)
    Both.FirstNonAscii = Front.FirstNonAscii;
  return Both;
}

TTextScan HalvesJoined(const TTextScan& Front, std::size_t Mid, const TTextScan& Back)
{
  TTextScan Both = Joined(Front, Mid, Back);
  if (Front.Length == Mid) {
    Both.Cut = Mid;
    Both.LineEndsBeforeCut = Front.LineEnds;
  }
  return Both;
}

std::size_t CountLines(const char* Text, const TTextScan& Scan, std::size_t First)
{
  const std::size_t Length = Scan.Length;
  if (First >= Length)
    return 0;
  // A break that ends the text starts no line.
  const bool EndsInBreak = Text[Length - 1] == '\n' || Text[Length - 1] == '\r';
  return 1 + Scan.LineEnds - (EndsInBreak ? 1 : 0);
}

std::uint32_t SplitLines(const char* Text, const TTextScan& Scan, std::size_t First, const TLineLimits& Limits,
                         std::uint32_t* Starts)
{
  const std::size_t Length = Scan.Length;
  if (First >= Length)
    return static_cast<std::uint32_t>(Length);
  if (Limits.Lines == 0)
    throw ETextTooLarge(QStringLiteral("it has more than %1 lines").arg(Limits.Lines));
  Starts[0] = static_cast<std::uint32_t>(First);
  // The bytes before First (a byte order mark) end no line: the blocks
  // start at the text's start.
  TLineSplit Front(Text, Length, Limits, Starts);
  const std::size_t Cut = Scan.Cut;
  if (Cut == 0 || Cut >= Length || CountLines(Text, Scan, First) > Limits.Lines) {
    Front.Split(0, Length, First, 1);
    if (Front.Start() < Length)
      Front.CheckLength(Front.Start(), Length, Front.Added());
    return Front.LastEnd();
  }
  // The back half numbers its lines on from the front's. Its first line
  // starts in the front half: that line's length is checked once both are
  // done, after any raise in the front and before any in the back.
  const std::size_t FrontLines = 1 + Scan.LineEndsBeforeCut;
  TLineSplit Back(Text, Length, Limits, Starts);
  const std::exception_ptr BackRaised =
    BothAtOnce([&] { Front.Split(0, Cut, First, 1); }, [&] { Back.Split(Cut, Length, Cut, FrontLines); });
  const bool BackEnds = Back.FirstEnd() < Length;
  Front.CheckLength(Front.Start(), BackEnds ? Front.ContentEnd(Back.FirstEnd()) : Length, FrontLines);
  if (BackRaised)
    std::rethrow_exception(BackRaised);
  if (BackEnds && Back.Start() < Length)
    Back.CheckLength(Back.Start(), Length, Back.Added());
  return Back.LastEnd();
}

std::uint32_t LastLineEnd(const char* Text, const TTextScan& Scan, std::size_t First)
{
  const std::size_t Length = Scan.Length;
  if (First >= Length || (Text[Length - 1] != '\n' && Text[Length - 1] != '\r'))
    return static_cast<std::uint32_t>(Length);
  const std::size_t Break = Length - 1;
  return static_cast<std::uint32_t>(Text[Break] == '\n' && Break > 0 && Text[Break - 1] == '\r' ? Break - 1 : Break);
}

void SplitLinesInStretches(const char* Text, const TTextScan& Scan, std::size_t First, std::size_t Room,
                           std::uint32_t* Starts, const std::function<void(int)>& Publish,
                           const std::function<bool()>& Stopped)
{
  constexpr std::size_t Stretch = std::size_t{1} << 20;
  const std::size_t Length = Scan.Length;
  if (Room == 0)
    return;
  Starts[0] = static_cast<std::uint32_t>(First);
  // The back half numbers its lines on from those the front counted, and
  // neither writes into the other's.
  const std::size_t Cut = Scan.Cut;
  const std::size_t FrontRoom = 1 + Scan.LineEndsBeforeCut;
  const bool Halves = Cut != 0 && Cut < Length && FrontRoom < Room;
  // Splits [Begin, End) into Starts[From, To): gives how many it wrote.
  const auto SplitPart = [&](std::size_t Begin, std::size_t End, std::size_t Start, std::size_t From, std::size_t To,
                             bool Tell) {
    const TLineLimits Limits{To, std::numeric_limits<std::size_t>::max()};
    TLineSplit Split(Text, Length, Limits, Starts);
    std::size_t Added = From;
    try {
      for (std::size_t At = Begin; At < End && !Stopped(); At += Stretch) {
        Split.Split(At, std::min(End, At + Stretch), Start, Added);
        Start = Split.Start();
        Added = Split.Added();
        if (Tell)
          Publish(static_cast<int>(Added));
      }
    } catch (const ETextTooLarge&) {
      // More lines than counted: the text changed since.
      return To;
    }
    return Added;
  };
  // Fewer lines than counted only in a mapped file that changed since:
  // the others are empty, at its end.
  const auto Fill = [&](std::size_t Written, std::size_t To) {
    std::fill(Starts + Written, Starts + To, static_cast<std::uint32_t>(Length));
  };
  if (!Halves) {
    Fill(SplitPart(0, Length, First, 1, Room, true), Room);
    return;
  }
  std::size_t FrontWritten = 0;
  std::size_t BackWritten = 0;
  BothAtOnce([&] { FrontWritten = SplitPart(0, Cut, First, 1, FrontRoom, true); },
             [&] { BackWritten = SplitPart(Cut, Length, Cut, FrontRoom, Room, false); });
  Fill(FrontWritten, FrontRoom);
  Fill(BackWritten, Room);
}
