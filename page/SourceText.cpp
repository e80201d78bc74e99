#include "page/SourceText.h"

#include "page/Columns.h"

#include <algorithm>
#include <string>

namespace {

TResumePoint PointAt(std::size_t Byte, std::int64_t Cell, const TLexState& State)
{
  TResumePoint Point;
  Point.Byte = static_cast<std::uint32_t>(Byte);
  Point.Cell = static_cast<int>(Cell);
  Point.InBraceComment = State.InBraceComment;
  Point.InString = State.InString;
  Point.InLineComment = State.InLineComment;
  return Point;
}

// The walk of the long lines of a text for one tab width.
class TResumeWalk {
public:
  TResumeWalk(const TSourceText& Text, int TabWidth, TResumePoints& Points)
    : FText(Text), FLines(Text.Lines()), FTabWidth(TabWidth), FPoints(Points)
  {
  }

  void WalkLine(int LineIndex);

private:
  TResumePoint StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell) const;
  TResumePoint PointAtStop(const TLexStop& Stop, const TResumePoint& From, const TLexState& State) const;

  const TSourceText& FText;
  const TSourceLines& FLines;
  int FTabWidth;
  TResumePoints& FPoints;
  std::u32string FLineText;
  TCharColumns FColumns;
};

// Walks a long line once for its resume points, one every Spacing cells.
// The comment and string state runs on over the bytes up to a little before
// each multiple of Spacing cells; the full lexer takes it from there to the
// first character at or past that cell, where the point goes. That stretch
// is decoded long enough to reach the character, so the lexer never looks
// past its end within the line.
void TResumeWalk::WalkLine(int LineIndex)
{
  TResumePoint Point;
  const TLexState Start = FText.LineStart(LineIndex);
  Point.InBraceComment = Start.InBraceComment;
  Point.InString = Start.InString;
  for (std::int64_t Mark = TResumePoints::Spacing;; Mark += TResumePoints::Spacing) {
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
    const TLexStop Stop = LexLine(FLineText.data(), Length, State, Sink);
    if (Stop.Read == Length)
      break;
    Point = PointAtStop(Stop, Near, State);
    FPoints.Add(LineIndex, Point);
  }
}

// The lexer state at the last character from From on that starts at or
// before Cell, read from the bytes without decoding or tracking tokens. A
// run of slashes just before it is left for the full lexer: alone, the
// state-only one would take the stretch's end for the line's.
TResumePoint TResumeWalk::StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell) const
{
  const std::string_view Bytes = FLines.Line(LineIndex);
  TCharPlace At = FLines.LastCharAtOrBefore(LineIndex, {From.Byte, From.Cell}, Cell, FTabWidth);
  for (; At.Byte > From.Byte && Bytes[At.Byte - 1] == '/'; --At.Byte)
    --At.Cell;
  TLexState State = StateOf(From);
  TSilentSink Sink;
  LexLine(reinterpret_cast<const unsigned char*>(Bytes.data() + From.Byte), static_cast<int>(At.Byte - From.Byte),
          State, Sink);
  return PointAt(At.Byte, At.Cell, State);
}

// The resume point where a walk stopped. Outside strings and comments the
// token in progress is a word: the point goes back to its start, or, in a
// word too long to be a keyword, to where the rest is still too long to be
// one. A word is ASCII without tabs: a character a byte and a cell.
TResumePoint TResumeWalk::PointAtStop(const TLexStop& Stop, const TResumePoint& From, const TLexState& State) const
{
  const bool InWord = !State.InBraceComment && !State.InString && !State.InLineComment;
  const int At = InWord ? std::max(Stop.TokenBegin, Stop.Read - LongestKeyword - 1) : Stop.Read;
  const std::u32string_view Skipped(FLineText.data(), static_cast<std::size_t>(At));
  return PointAt(From.Byte + FLines.ByteLength(Skipped), FColumns.Of(At), State);
}

} // namespace

TSourceText::TSourceText() : TSourceText(TSourceLines()) {}

TSourceText::TSourceText(TSourceLines Lines)
  : FLines(std::make_shared<const TSourceLines>(std::move(Lines))), FLineStates(std::make_shared<const TLineStates>(FLines))
{
}

TLexState TSourceText::LineStart(int LineIndex) const
{
  return FLineStates->At(LineIndex);
}

void TSourceText::FindResumePoints(int TabWidth)
{
  if (FResumePoints.Built(TabWidth))
    return;
  FResumePoints.Clear(TabWidth);
  TResumeWalk Walk(*this, TabWidth, FResumePoints);
  for (int Line = 0; Line < FLines->Count(); ++Line)
    if (FLines->LengthBound(Line) > TResumePoints::Spacing)
      Walk.WalkLine(Line);
}
