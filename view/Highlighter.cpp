// The Pascal line highlighter: one lexer loop that either draws a line's
// tokens or silently advances the comment and string state; the same loop,
// not drawing, finds where drawing can pick up a long line.
#include "view/SourceList.h"

#include "view/ByteSearch.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace {

constexpr TColor StringColor = clBlue;
constexpr TColor BraceCommentColor = clGray;
constexpr TColor LineCommentColor = clRed;
constexpr TColor OperatorColor = 0x8000FF;
constexpr TColor GutterColor = clMaroon;
constexpr TColor MatchColor = RGBToColor(255, 235, 90);
// What a continuation row shows in the gutter, where a line number ends.
const QString ContinuationMark = QStringLiteral("      \u00BB");

// Sorted, for binary search.
constexpr std::array<std::string_view, 59> Keywords = {
  "AND", "ARRAY", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR",
  "DIV", "DO", "DOWNTO", "ELSE", "END", "EXPORTS", "FILE", "FOR", "FUNCTION", "GOTO", "IF",
  "IMPLEMENTATION", "IN", "INHERITED", "INTERFACE", "LABEL", "LIBRARY", "MOD", "NIL", "NOT",
  "OBJECT", "OF", "OR", "OVERRIDE", "PACKED", "PRIVATE", "PROCEDURE", "PROGRAM", "PROPERTY",
  "PROTECTED", "PUBLIC", "PUBLISHED", "RECORD", "REPEAT", "SET", "SHL", "SHR", "STATIC",
  "STRING", "THEN", "TO", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "VIRTUAL", "WHILE", "WITH",
  "XOR",
};
constexpr std::size_t LongestKeyword = 14;

static_assert(std::is_sorted(Keywords.begin(), Keywords.end()));

// A line's start state takes two bits; four lines share a byte.
constexpr unsigned BraceBit = 1;
constexpr unsigned StringBit = 2;
constexpr int LineStatesPerByte = 4;

} // namespace

bool TSourceList::IsOperatorChar(char32_t Ch)
{
  return Ch == U'*' || Ch == U'+' || Ch == U'-' || Ch == U'/' || Ch == U':' || Ch == U'=';
}

bool TSourceList::IsIdentChar(char32_t Ch)
{
  return (Ch >= U'0' && Ch <= U'9') || (Ch >= U'A' && Ch <= U'Z') || (Ch >= U'a' && Ch <= U'z');
}

bool TSourceList::IsKeyword(QString& Token)
{
  const qsizetype Length = Token.size();
  if (Length < 2 || static_cast<std::size_t>(Length) > LongestKeyword)
    return false;
  char Upper[LongestKeyword];
  for (qsizetype I = 0; I < Length; ++I) {
    const char16_t Ch = Token[I].unicode();
    if (Ch >= 0x80)
      return false;
    Upper[I] = Ch >= u'a' && Ch <= u'z' ? static_cast<char>(Ch - 32) : static_cast<char>(Ch);
  }
  const std::string_view Key(Upper, static_cast<std::size_t>(Length));
  if (!std::binary_search(Keywords.begin(), Keywords.end(), Key))
    return false;
  for (qsizetype I = 0; I < Length; ++I)
    Token[I] = QChar(static_cast<char16_t>(Upper[I] >= 'A' && Upper[I] <= 'Z' ? Upper[I] + 32 : Upper[I]));
  return true;
}

template <bool Draw, class TChar>
char32_t TSourceList::PeekNextChar(const TChar* Text, int Length, int Next, int LineIndex) const
{
  if (Next < Length)
    return Text[Next];
  if constexpr (!Draw) {
    // What follows the line only decides how its last "/" looks, never the
    // state the next line starts in.
    return 0;
  } else {
    for (int I = LineIndex + 1; I < FLines.Count(); ++I)
      if (const char32_t First = FLines.FirstChar(I))
        return First;
    return 0;
  }
}

// Without drawing only the comment and string state counts, and only a
// few characters can change it: the position of the next one from I on.
int TSourceList::NextStateChange(const unsigned char* Text, int I, int Length) const
{
  if (FInLineComment)
    return Length;
  const char* Begin = reinterpret_cast<const char*>(Text);
  const char* From = Begin + I;
  const char* End = Begin + Length;
  if (FInString)
    return static_cast<int>(FindAnyOf<'\''>(Begin, From, End) - Begin);
  if (FInBraceComment)
    return static_cast<int>(FindAnyOf<'}'>(Begin, From, End) - Begin);
  return static_cast<int>(FindAnyOf<'{', '\'', '/'>(Begin, From, End) - Begin);
}

// The token is always the run [Begin, I) of the line: characters are only
// ever appended to it one by one, and each emptying restarts it at the
// next character. Text starts where the lexer state was last restored.
// Drawing stops where a token would start past the right edge.
template <bool Draw, class TChar>
TSourceList::TLexStop TSourceList::LexLine(const TChar* Text, int Length, int LineIndex, int FirstColumn,
                                           const TLexBounds& Bounds)
{
  int Begin = 0;
  if constexpr (Draw)
    FindTabColumns(Text, Length);
  const auto Flush = [&](int End) {
    if constexpr (Draw) {
      if (End > Begin) {
        FColumn = FirstColumn + ColumnOf(Begin);
        DrawToken(std::u32string_view(Text + Begin, static_cast<std::size_t>(End - Begin)));
      }
    }
  };

  int I = 0;
  for (; I < Length; ++I) {
    if constexpr (Draw) {
      if ((I == Begin && ColumnOf(I) >= Bounds.Edge) || ColumnOf(I) >= Bounds.Mark)
        break;
    } else {
      I = NextStateChange(Text, I, Length);
      if (I == Length)
        break;
    }
    const char32_t Ch = Text[I];
    if (FInString) {
      if (Ch == U'\'') {
        Flush(I + 1);
        FInString = false;
        Begin = I + 1;
      }
    } else if (FInBraceComment || FInLineComment) {
      if (FInBraceComment && Ch == U'}') {
        Flush(I + 1);
        FInBraceComment = false;
        Begin = I + 1;
      }
    } else if (IsOperatorChar(Ch)) {
      Flush(I);
      if (Ch == U'/' && PeekNextChar<Draw>(Text, Length, I + 1, LineIndex) == U'/') {
        FInLineComment = true;
        Begin = I;
      } else {
        FOperator = true;
        Begin = I;
        Flush(I + 1);
        FOperator = false;
        Begin = I + 1;
      }
    } else if (IsIdentChar(Ch)) {
      // Runs on to the end of the word; the flush after the loop draws a
      // word that ends the line.
    } else {
      Flush(I);
      Begin = I;
      if (Ch == U'{') {
        FInBraceComment = true;
      } else if (Ch == U'\'') {
        FInString = true;
      } else {
        if (Ch != U' ')
          Flush(I + 1);
        Begin = I + 1;
      }
    }
  }
  const TLexStop Stop{I, Begin};
  Flush(I);
  return Stop;
}

// The first column at or past the right edge, or with wrapping past the
// last row of the page: a token that starts there cannot show.
int TSourceList::EdgeColumn() const
{
  if (FRows.Wrap()) {
    const std::int64_t RowsLeft = std::max(0, FLinesPerPage - FRow + 1);
    return static_cast<int>(
      std::min<std::int64_t>(FTextColumn + RowsLeft * FRows.Width(), std::numeric_limits<int>::max()));
  }
  if (FCellWidth <= 0)
    return FPageWidth > 0 ? std::numeric_limits<int>::max() : 0;
  return std::max(0, (FPageWidth + FCellWidth - 1) / FCellWidth);
}

// Tabs wider than a cell move every character after them: their columns,
// counted from the first text column, saturating far past any page.
void TSourceList::FindTabColumns(const char32_t* Text, int Length)
{
  FTabColumns.clear();
  if (FTabWidth == 1 || std::find(Text, Text + Length, U'\t') == Text + Length)
    return;
  FTabColumns.resize(static_cast<std::size_t>(Length) + 1);
  std::int64_t Column = FFirstCell;
  for (int I = 0; I < Length; ++I) {
    FTabColumns[static_cast<std::size_t>(I)] = static_cast<int>(Column);
    Column += Text[I] == U'\t' ? FTabWidth - Column % FTabWidth : 1;
    Column = std::min<std::int64_t>(Column, std::numeric_limits<int>::max() / 2);
  }
  FTabColumns[static_cast<std::size_t>(Length)] = static_cast<int>(Column);
}

// Decodes as much of a line from Start on as drawing reads: up to the
// first token that starts past the right edge. The token that the edge
// cuts is drawn whole, as it can show in the paper's right margin. A long
// line is tried with a part that doubles, lexed without drawing, until
// that token ends in it. The lexer is left in Start's state.
void TSourceList::DecodeDrawnPart(int LineIndex, int FirstColumn, const TResumePoint& Start, const TLexBounds& Bounds)
{
  for (std::size_t Chars = static_cast<std::size_t>(std::max(0, Bounds.Edge - Start.Cell)) + 64;; Chars *= 2) {
    if (FLines.Decode(LineIndex, FLineText, Chars, Start.Byte))
      return;
    FDrawTokens = false;
    const int Read = LexLine<true>(FLineText.data(), static_cast<int>(FLineText.size()), LineIndex, FirstColumn, Bounds).Read;
    FDrawTokens = true;
    Restore(Start);
    if (Read < static_cast<int>(FLineText.size()))
      return;
  }
}

int TSourceList::RowTop(std::int64_t Row) const
{
  return FBodyTop + static_cast<int>(Row) * FLineHeight - FLineHeight / 2;
}

// Row is the page row the line starts on; with wrapping it may start on an
// earlier page (Row below 1) and go on past this one.
void TSourceList::DrawLine(int LineNumber, int Row)
{
  FColumn = 0;
  FRow = Row;
  int FirstColumn = 0;
  if (FShowLineNumbers) {
    TCanvas& Canvas = PageCanvas();
    Canvas.Font.Color = GutterColor;
    Canvas.Font.Style = 0;
    if (Row >= 1)
      Canvas.TextOut(0, RowTop(Row), QStringLiteral("%1:").arg(LineNumber, 6));
    if (FRows.Wrap()) {
      const std::int64_t Last = std::min<std::int64_t>(std::int64_t{Row} + FRows.RowsOf(LineNumber - 1) - 1, FLinesPerPage);
      for (std::int64_t Continued = std::max(Row + 1, 1); Continued <= Last; ++Continued)
        Canvas.TextOut(0, RowTop(Continued), ContinuationMark);
    }
    Canvas.Font.Color = clBlack;
    FirstColumn = GutterColumns;
  }
  FTextColumn = FirstColumn;
  if (FMatch && FMatch->Line == LineNumber - 1 && !FPrinting)
    DrawMatch();
  // The rest of a long line cannot show; the scan after loading has read it
  // for the state the next line starts in.
  const TResumePoint Start = DrawStart(LineNumber - 1, Row);
  const TLexBounds Bounds{EdgeColumn() - FirstColumn};
  Restore(Start);
  DecodeDrawnPart(LineNumber - 1, FirstColumn, Start, Bounds);
  LexLine<true>(FLineText.data(), static_cast<int>(FLineText.size()), LineNumber - 1, FirstColumn, Bounds);
}

void TSourceList::DrawToken(std::u32string_view Token)
{
  // Nothing past the right edge can show; a wrapped line has no such edge,
  // and its columns can be too far right for a page coordinate.
  if (!FDrawTokens || (!FRows.Wrap() && FColumn * FCellWidth >= FPageWidth))
    return;
  TCanvas& Canvas = PageCanvas();

  // A tab is blanks up to the next tab stop, one cell at the designed
  // width of 1: never Qt's own tab stop, so that the rest of the token keeps
  // its columns. Written in place: appending a character at a time costs
  // more than drawing the token.
  const auto Tabs = FTabWidth == 1 ? 0 : std::count(Token.begin(), Token.end(), U'\t');
  FTokenText.resize(2 * static_cast<qsizetype>(Token.size()) + Tabs * (FTabWidth - 1));
  QChar* Out = FTokenText.data();
  int Column = FColumn - FTextColumn;
  for (const char32_t Ch : Token) {
    if (Ch == U'\t') {
      for (int Blanks = FTabWidth - Column % FTabWidth; Blanks > 0; --Blanks, ++Column)
        *Out++ = u' ';
      continue;
    }
    ++Column;
    if (Ch < 0x10000) {
      *Out++ = QChar(static_cast<char16_t>(Ch));
    } else if (Ch <= 0x10FFFF) {
      *Out++ = QChar(QChar::highSurrogate(Ch));
      *Out++ = QChar(QChar::lowSurrogate(Ch));
    } else {
      *Out++ = QChar(QChar::ReplacementCharacter);
    }
  }
  FTokenText.truncate(Out - FTokenText.constData());

  if (FInString) {
    Canvas.Font.Color = StringColor;
    Canvas.Font.Style = 0;
  } else if (FInBraceComment) {
    Canvas.Font.Color = BraceCommentColor;
    Canvas.Font.Style = fsItalic;
  } else if (FInLineComment) {
    Canvas.Font.Color = LineCommentColor;
    Canvas.Font.Style = fsItalic;
  } else if (IsKeyword(FTokenText)) {
    Canvas.Font.Color = clBlack;
    Canvas.Font.Style = fsBold;
  } else if (FOperator) {
    Canvas.Font.Color = OperatorColor;
    Canvas.Font.Style = 0;
  } else {
    Canvas.Font.Color = clBlack;
    Canvas.Font.Style = 0;
  }
  if (FRows.Wrap())
    DrawWrapped(FColumn - FTextColumn, FTokenText);
  else
    Canvas.TextOut(FColumn * FCellWidth, RowTop(FRow), FTokenText);
}

// The found text, behind the tokens: cells filled in the mark colour, on
// each row the match takes.
void TSourceList::DrawMatch()
{
  const std::int64_t First = FMatch->FirstCell;
  const std::int64_t End = FMatch->EndCell;
  TCanvas& Canvas = PageCanvas();
  Canvas.Brush.Color = MatchColor;
  Canvas.Brush.Style = TBrushStyle::bsSolid;
  Canvas.Pen.Color = MatchColor;
  Canvas.Pen.Width = 1;
  const int Width = FRows.Wrap() ? FRows.Width() : std::numeric_limits<int>::max();
  for (std::int64_t Cell = First; Cell < End;) {
    const std::int64_t Row = FRow + Cell / Width;
    const std::int64_t Stop = std::min(End, (Cell / Width + 1) * Width);
    if (Row >= 1 && Row <= FLinesPerPage) {
      const auto X = [&](std::int64_t Column) {
        return static_cast<int>(std::min<std::int64_t>(Column * FCellWidth, FPageWidth));
      };
      const std::int64_t Column = FTextColumn + Cell % Width;
      const int Top = RowTop(Row);
      Canvas.Rectangle(X(Column), Top, X(Column + Stop - Cell), Top + FLineHeight);
    }
    Cell = Stop;
  }
  Canvas.Brush.Style = TBrushStyle::bsClear;
}

std::int64_t TSourceList::CellOf(int LineIndex, int Char) const
{
  return FLines.Cells(LineIndex, FTabWidth, static_cast<std::size_t>(std::max(0, Char)));
}

void TSourceList::MeasureMatch()
{
  FMatch->FirstCell = CellOf(FMatch->Line, FMatch->First);
  FMatch->EndCell = CellOf(FMatch->Line, FMatch->First + FMatch->Chars);
}

// A token of a wrapped line, from its Cell-th cell on: the part on each row
// of the page, in the token's colours.
void TSourceList::DrawWrapped(std::int64_t Cell, QStringView Text)
{
  TCanvas& Canvas = PageCanvas();
  const int Width = FRows.Width();
  for (qsizetype From = 0; From < Text.size();) {
    const std::int64_t Row = FRow + Cell / Width;
    if (Row > FLinesPerPage)
      return;
    const int Column = static_cast<int>(Cell % Width);
    qsizetype To = From;
    for (int Cells = Width - Column; Cells > 0 && To < Text.size(); --Cells, ++Cell)
      To += Text[To].isHighSurrogate() && To + 1 < Text.size() && Text[To + 1].isLowSurrogate() ? 2 : 1;
    if (Row >= 1)
      Canvas.TextOut((FTextColumn + Column) * FCellWidth, RowTop(Row), Text.mid(From, To - From));
    From = To;
  }
}

std::vector<std::uint8_t> TSourceList::ScanLineStates(const TSourceLines& Lines)
{
  std::vector<std::uint8_t> States(static_cast<std::size_t>(Lines.Count() + LineStatesPerByte - 1) /
                                   LineStatesPerByte);
  FInBraceComment = false;
  FInString = false;
  for (int I = 0; I < Lines.Count(); ++I) {
    const unsigned State = (FInBraceComment ? BraceBit : 0) | (FInString ? StringBit : 0);
    States[static_cast<std::size_t>(I / LineStatesPerByte)] |= State << (2 * (I % LineStatesPerByte));
    // A line comment ends with its line.
    FInLineComment = false;
    const std::string_view Line = Lines.Line(I);
    LexLine<false>(reinterpret_cast<const unsigned char*>(Line.data()), static_cast<int>(Line.size()), I, 0);
  }
  return States;
}

TResumePoint TSourceList::LineStart(int LineIndex) const
{
  const unsigned State =
    FLineStates[static_cast<std::size_t>(LineIndex / LineStatesPerByte)] >> (2 * (LineIndex % LineStatesPerByte));
  TResumePoint Start;
  Start.InBraceComment = (State & BraceBit) != 0;
  Start.InString = (State & StringBit) != 0;
  return Start;
}

// A line that starts on an earlier page than row 1 is picked up at its
// last resume point before this page's first row: everything before that
// row lies off the page, and the token in progress there is drawn from
// the point on, its part on the point's row off the page too.
TResumePoint TSourceList::DrawStart(int LineIndex, int Row) const
{
  if (Row < 1 && FRows.Wrap() && FResumePoints.Built(FTabWidth))
    if (const auto Point = FResumePoints.Before(LineIndex, (1 - std::int64_t{Row}) * FRows.Width()))
      return *Point;
  return LineStart(LineIndex);
}

void TSourceList::Restore(const TResumePoint& Point)
{
  FInBraceComment = Point.InBraceComment;
  FInString = Point.InString;
  FInLineComment = Point.InLineComment;
  FOperator = false;
  FFirstCell = Point.Cell;
}

void TSourceList::FindResumePoints()
{
  FResumePoints.Clear(FTabWidth);
  for (int Line = 0; Line < FLines.Count(); ++Line)
    if (FLines.LengthBound(Line) > TResumePoints::Spacing)
      WalkLine(Line);
}

// Walks a long line once for its resume points, one every Spacing cells.
// The comment and string state runs on over the bytes up to a little before
// each multiple of Spacing cells; the drawing lexer, not drawing, takes it
// from there to the first character at or past that cell, where the point
// goes. That stretch is decoded long enough to reach the character, so the
// lexer never looks past its end within the line.
void TSourceList::WalkLine(int LineIndex)
{
  TResumePoint Point = LineStart(LineIndex);
  FDrawTokens = false;
  for (std::int64_t Mark = TResumePoints::Spacing;; Mark += TResumePoints::Spacing) {
    const TResumePoint Near = StateBefore(LineIndex, Point, Mark - TResumePoints::Lead);
    FLines.Decode(LineIndex, FLineText, static_cast<std::size_t>(Mark - Near.Cell + 1), Near.Byte);
    Restore(Near);
    const TLexBounds Bounds{std::numeric_limits<int>::max(),
                            static_cast<int>(std::min<std::int64_t>(Mark, std::numeric_limits<int>::max()))};
    const TLexStop Stop = LexLine<true>(FLineText.data(), static_cast<int>(FLineText.size()), LineIndex, 0, Bounds);
    if (Stop.Read == static_cast<int>(FLineText.size()))
      break;
    Point = PointAt(Stop, Near);
    FResumePoints.Add(LineIndex, Point);
  }
  FDrawTokens = true;
}

// The lexer state at the last character from From on that starts at or
// before Cell, read from the bytes without decoding or tracking tokens. A
// run of slashes just before it is left for the drawing lexer: alone, the
// state-only one would take the stretch's end for the line's.
TResumePoint TSourceList::StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell)
{
  const std::string_view Bytes = FLines.Line(LineIndex);
  TCharPlace At = FLines.LastCharAtOrBefore(LineIndex, {From.Byte, From.Cell}, Cell, FTabWidth);
  for (; At.Byte > From.Byte && Bytes[At.Byte - 1] == '/'; --At.Byte)
    --At.Cell;
  Restore(From);
  LexLine<false>(reinterpret_cast<const unsigned char*>(Bytes.data() + From.Byte), static_cast<int>(At.Byte - From.Byte),
                 LineIndex, 0);
  return PointHere(At);
}

// The resume point where a walk stopped. Outside strings and comments the
// token in progress is a word: the point goes back to its start, or, in a
// word too long to be a keyword, to where the rest is still too long to be
// one. A word is ASCII without tabs: a character a byte and a cell.
TResumePoint TSourceList::PointAt(const TLexStop& Stop, const TResumePoint& From) const
{
  const bool InWord = !FInBraceComment && !FInString && !FInLineComment;
  const int At = InWord ? std::max(Stop.TokenBegin, Stop.Read - static_cast<int>(LongestKeyword) - 1) : Stop.Read;
  const std::u32string_view Skipped(FLineText.data(), static_cast<std::size_t>(At));
  return PointHere({From.Byte + FLines.ByteLength(Skipped), ColumnOf(At)});
}

TResumePoint TSourceList::PointHere(TCharPlace Place) const
{
  TResumePoint Point;
  Point.Byte = static_cast<std::uint32_t>(Place.Byte);
  Point.Cell = static_cast<int>(Place.Cell);
  Point.InBraceComment = FInBraceComment;
  Point.InString = FInString;
  Point.InLineComment = FInLineComment;
  return Point;
}
