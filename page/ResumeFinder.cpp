#include "page/ResumeFinder.h"

#include "page/BothAtOnce.h"
#include "page/Columns.h"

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

// The walk of the long lines of a text for one tab width.
class TResumeWalk {
public:
  TResumeWalk(const TSourceLines& Lines, const TLineStates& States, int TabWidth, TResumePoints& Points,
              const std::atomic<bool>& Stop)
    : FLines(Lines), FStates(States), FTabWidth(TabWidth), FPoints(Points), FStop(Stop)
  {
  }

  // Whether the walk got to the line's end before Stop was set.
  bool WalkLine(int LineIndex);

private:
  TResumePoint StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell) const;
  TResumePoint PointAtStop(const TLexStop& Stop, const TResumePoint& From, TLexState State) const;

  const TSourceLines& FLines;
  const TLineStates& FStates;
  int FTabWidth;
  TResumePoints& FPoints;
  const std::atomic<bool>& FStop;
  std::u32string FLineText;
  TCharColumns FColumns;
};

// Walks a long line once for its resume points, one every Spacing cells.
// The comment and string state runs on over the bytes up to a little before
// each multiple of Spacing cells; the full lexer takes it from there to the
// first character at or past that cell, where the point goes. That stretch
// is decoded long enough to reach the character, so the lexer never looks
// past its end within the line.
bool TResumeWalk::WalkLine(int LineIndex)
{
  TResumePoint Point;
  const std::optional<TLexState> Start = FStates.At(LineIndex, FStop);
  if (!Start)
    return false;
  Point.State = *Start;
  for (std::int64_t Mark = TResumePoints::Spacing;; Mark += TResumePoints::Spacing) {
    if (FStop.load(std::memory_order_relaxed))
      return false;
    const TResumePoint Near = StateBefore(LineIndex, Point, Mark - TResumePoints::Lead);
    FLines.Decode(LineIndex, FLineText, static_cast<std::size_t>(Mark - Near.Cell + 1), Near.Byte);
    const int Length = static_cast<int>(FLineText.size());
    FColumns.Find(FLineText.data(), Length, Near.Cell, FTabWidth);
    TReadingSink Sink{FColumns,
                      {std::numeric_limits<int>::max(),
                       static_cast<int>(std::min<std::int64_t>(Mark, std::numeric_limits<int>::max()))},
                      FLines,
                      LineIndex};
    TLexState State = StateOf(Near);
    const TLexStop Stop = LexLineIn(FStates.Syntax(), FLineText.data(), Length, State, Sink);
    if (Stop.Read == Length)
      return true;
    Point = PointAtStop(Stop, Near, State);
    FPoints.Add(LineIndex, Point);
  }
}

// The lexer state at the last character from From on that starts at or
// before Cell, read from the bytes without decoding or tracking tokens. A
// run of slashes just before it is left for the full lexer: alone, the
// state-only one would take the stretch's end for the line's. Under the
// Free Pascal and Delphi syntax the characters after the last blank are
// left to it: a token there may be one whose kind, or whose word, what
// follows decides.
TResumePoint TResumeWalk::StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell) const
{
  const std::string_view Bytes = FLines.Line(LineIndex);
  TCharPlace At = FLines.LastCharAtOrBefore(LineIndex, {From.Byte, From.Cell}, Cell, FTabWidth);
  const bool Modern = FStates.Syntax() == TSyntax::Modern;
  const bool Utf8 = FLines.Encoding() == TTextEncoding::Utf8;
  const auto LeftToLexer = [&](char Byte) { return Modern ? Byte != ' ' && Byte != '\t' : Byte == '/'; };
  for (; At.Byte > From.Byte && LeftToLexer(Bytes[At.Byte - 1]); --At.Byte)
    if (!Utf8 || (static_cast<unsigned char>(Bytes[At.Byte - 1]) & 0xC0u) != 0x80u)
      --At.Cell;
  TLexState State = StateOf(From);
  TSilentSink Sink;
  LexLineIn(FStates.Syntax(), reinterpret_cast<const unsigned char*>(Bytes.data() + From.Byte),
            static_cast<int>(At.Byte - From.Byte), State, Sink);
  return PointAt(At.Byte, At.Cell, State);
}

// The resume point where a walk stopped. Outside strings and comments the
// token in progress is a word: the point goes back to its start, or, in a
// word too long to be a keyword, to where the rest is still too long to be
// one. A word is ASCII without tabs: a character a byte and a cell. Under
// the Free Pascal and Delphi syntax the token may be a number or a symbol
// that waits for the next character: picked up at its start, it starts
// afresh; only words and runs of digits are picked up inside.
TResumePoint TResumeWalk::PointAtStop(const TLexStop& Stop, const TResumePoint& From, TLexState State) const
{
  const bool InWord = !LexerDetail::InCommentOrString(State);
  const TLexStep Step = State.Step;
  const bool Run = Step == TLexStep::Word || Step == TLexStep::EscapedWord || Step == TLexStep::Digits ||
                   Step == TLexStep::HexDigits || Step == TLexStep::BinaryDigits || Step == TLexStep::OctalDigits;
  int At = Stop.Read;
  if (InWord)
    At = FStates.Syntax() == TSyntax::Classic || Run ? std::max(Stop.TokenBegin, Stop.Read - LongestKeyword - 1)
                                                      : Stop.TokenBegin;
  if (InWord && At == Stop.TokenBegin)
    State.Step = TLexStep::None;
  const std::u32string_view Skipped(FLineText.data(), static_cast<std::size_t>(At));
  return PointAt(From.Byte + FLines.ByteLength(Skipped), FColumns.Of(At), State);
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
