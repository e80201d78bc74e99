#include "page/ResumeFinder.h"

#include "page/BothAtOnce.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

TResumePoint PointAt(std::size_t Byte, std::int64_t Cell, const TLexState& State)
{
  TResumePoint Point;
  Point.Byte = static_cast<std::uint32_t>(Byte);
  Point.Cell = static_cast<int>(Cell);
  Point.State = State;
  return Point;
}

} // namespace

// The comment and string state runs on over the bytes up to a little
// before Mark; the full lexer takes it from there to the first character
// at or past Mark. That stretch is decoded long enough to reach the
// character, so the lexer never looks past its end within the line.
std::optional<TResumePoint> TResumeSearch::At(int Line, const TResumePoint& From, std::int64_t Mark)
{
  const TResumePoint Near = StateBefore(Line, From, Mark - TResumePoints::Lead);
  FLines.Decode(Line, FLineText, static_cast<std::size_t>(Mark - Near.Cell + 1), Near.Byte);
  const int Length = static_cast<int>(FLineText.size());
  FColumns.Find(FLineText.data(), Length, Near.Cell, FTabWidth);
  TReadingSink Sink{FColumns,
                    {std::numeric_limits<int>::max(),
                     static_cast<int>(std::min<std::int64_t>(Mark, std::numeric_limits<int>::max()))},
                    FLines,
                    Line};
  TLexState State = StateOf(Near);
  const TLexStop Stop = LexLineIn(FSyntax, FLineText.data(), Length, State, Sink);
  if (Stop.Read == Length)
    return std::nullopt;
  return PointAtStop(Stop, Near, State);
}

// The lexer state at the last character from From on that starts at or
// before Cell, read from the bytes without decoding or tracking tokens. A
// run of slashes just before it is left for the full lexer: alone, the
// state-only one would take the stretch's end for the line's. Under the
// Free Pascal and Delphi syntax the characters after the last blank are
// left to it: a token there may be one whose kind, or whose word, what
// follows decides. The characters given back are counted again for their
// cells, as a wide one takes two.
TResumePoint TResumeSearch::StateBefore(int Line, const TResumePoint& From, std::int64_t Cell) const
{
  const std::string_view Bytes = FLines.Line(Line);
  TCharPlace At = FLines.LastCharAtOrBefore(Line, {From.Byte, From.Cell}, Cell, FTabWidth);
  const bool Modern = FSyntax == TSyntax::Modern;
  const auto LeftToLexer = [&](char Byte) { return Modern ? Byte != ' ' && Byte != '\t' : Byte == '/'; };
  const std::size_t Found = At.Byte;
  while (At.Byte > From.Byte && LeftToLexer(Bytes[At.Byte - 1]))
    --At.Byte;
  if (At.Byte != Found)
    At = FLines.PlaceOfByte(Line, {From.Byte, From.Cell}, At.Byte, FTabWidth);
  TLexState State = StateOf(From);
  TSilentSink Sink;
  LexLineIn(FSyntax, reinterpret_cast<const unsigned char*>(Bytes.data() + From.Byte),
            static_cast<int>(At.Byte - From.Byte), State, Sink);
  return PointAt(At.Byte, At.Cell, State);
}

// The resume point where a search stopped. Outside strings and comments
// the token in progress is a word: the point goes back to its start, or,
// in a word too long to be a keyword, to where the rest is still too long
// to be one. A word is ASCII without tabs: a character a byte and a cell.
// Under the Free Pascal and Delphi syntax the token may be a number or a
// symbol that waits for the next character: picked up at its start, it
// starts afresh; only words and runs of digits are picked up inside.
TResumePoint TResumeSearch::PointAtStop(const TLexStop& Stop, const TResumePoint& From, TLexState State) const
{
  const bool InWord = !LexerDetail::InCommentOrString(State);
  const TLexStep Step = State.Step;
  const bool Run = Step == TLexStep::Word || Step == TLexStep::EscapedWord || Step == TLexStep::Digits ||
                   Step == TLexStep::HexDigits || Step == TLexStep::BinaryDigits || Step == TLexStep::OctalDigits;
  int At = Stop.Read;
  if (InWord)
    At = FSyntax == TSyntax::Classic || Run ? std::max(Stop.TokenBegin, Stop.Read - LongestKeyword - 1)
                                            : Stop.TokenBegin;
  if (InWord && At == Stop.TokenBegin)
    State.Step = TLexStep::None;
  const std::u32string_view Skipped(FLineText.data(), static_cast<std::size_t>(At));
  return PointAt(From.Byte + FLines.ByteLength(Skipped), FColumns.Of(At), State);
}

namespace {

// The walk of the long lines of a text for one tab width.
class TResumeWalk {
public:
  TResumeWalk(const TSourceLines& Lines, const TLineStates& States, int TabWidth, TResumePoints& Points,
              const std::atomic<bool>& Stop)
    : FStates(States), FSearch(Lines, TabWidth, States.Syntax()), FPoints(Points), FStop(Stop)
  {
  }

  // Whether the walk got to the line's end before Stop was set.
  bool WalkLine(int LineIndex);

private:
  const TLineStates& FStates;
  TResumeSearch FSearch;
  TResumePoints& FPoints;
  const std::atomic<bool>& FStop;
};

// Walks a long line once for its resume points, one every Spacing cells,
// each found from the one before.
bool TResumeWalk::WalkLine(int LineIndex)
{
  const std::optional<TLexState> Start = FStates.At(LineIndex, FStop);
  if (!Start)
    return false;
  TResumePoint Point = PointAt(0, 0, *Start);
  for (std::int64_t Mark = TResumePoints::Spacing;; Mark += TResumePoints::Spacing) {
    if (FStop.load(std::memory_order_relaxed))
      return false;
    const std::optional<TResumePoint> Next = FSearch.At(LineIndex, Point, Mark);
    if (!Next)
      return true;
    Point = *Next;
    FPoints.Add(LineIndex, Point);
  }
}

} // namespace

TResumeFinder::TResumeFinder(std::shared_ptr<const TSourceLines> Lines, std::shared_ptr<const TLineStates> States,
                             int TabWidth)
  : FLines(std::move(Lines)), FStates(std::move(States)), FTabWidth(TabWidth)
{
  FPoints.Clear(TabWidth, FStates->Syntax());
  if (FLines->Text().size() < LargeTextFrom)
    Find();
  else
    FThread = StartAside([this] { Find(); });
}

TResumeFinder::~TResumeFinder()
{
  FStop = true;
  if (FThread.joinable())
    FThread.join();
}

const TResumePoints& TResumeFinder::Points() const
{
  static const TResumePoints None;
  return FFound.load(std::memory_order_acquire) ? FPoints : None;
}

void TResumeFinder::Wait() const
{
  FFound.wait(false, std::memory_order_acquire);
}

void TResumeFinder::Find()
{
  TResumeWalk Walk(*FLines, *FStates, FTabWidth, FPoints, FStop);
  for (int Line = 0; Line < FLines->Count(); ++Line)
    if (FLines->LengthBound(Line) > TResumePoints::Spacing && !Walk.WalkLine(Line))
      return;
  FFound.store(true, std::memory_order_release);
  FFound.notify_all();
}
