// Drawing a page: the bands, then each line's gutter and tokens, on any
// canvas with any layout.
#include "page/PagePainter.h"

#include "page/Looks.h"
#include "platform/CharCells.h"
#include "platform/DateTime.h"

#include <algorithm>
#include <limits>

namespace {

constexpr TColor MatchColor = RGBToColor(255, 235, 90);
// What a continuation row shows in the gutter, where a line number ends.
const QString ContinuationMark = QStringLiteral("      \u00BB");
// The characters after a wrapped page's last row that decide how a token
// on it looks: a word that starts on its last cell and could be a keyword
// ends within them, and a "/" there has the one after it that may start
// a comment. A word cut at their end is longer than any keyword.
constexpr std::size_t AfterLastRow = LongestKeyword;

} // namespace

// The lexer's sink while a line is drawn: each token goes to the canvas at
// its column.
struct TDrawingSink : TReadingSink {
  TPagePainter& Painter;

  void Token(int Begin, int End, TTokenKind Kind)
  {
    Painter.DrawToken(Painter.FTextColumn + Columns.Of(Begin),
                      std::u32string_view(Painter.FLineText.data() + Begin, static_cast<std::size_t>(End - Begin)),
                      Kind);
  }
};

QString PrintedNow()
{
  return QStringLiteral("Printed ") + NowToStr();
}

TPagePainter::TPagePainter(TCanvas& Canvas, const TSourceText& Text, const TPageOptions& Options,
                           const TBand& Header, const TBand& Footer, const TPageLayout& Layout)
  : FCanvas(Canvas), FText(Text), FOptions(Options), FHeader(Header), FFooter(Footer), FLayout(Layout)
{
}

void TPagePainter::DrawPage(int Page, const TPageExtras& Extras)
{
  const bool Monochrome = FOptions.Monochrome;
  DrawBand(FCanvas, FHeader, FLayout.FHeaderTop, FLayout.FPageWidth, Page, FLayout.FPageCount, Monochrome);
  TBand Footer = FFooter;
  Footer.Text = Extras.FooterText;
  DrawBand(FCanvas, Footer, FLayout.FFooterTop, FLayout.FPageWidth, 0, FLayout.FPageCount, Monochrome);

  FCanvas.Font = FOptions.SourceFont;
  // A wrapped line may begin on an earlier page: its first row here is
  // then one of its continuations.
  const TRowIndex& Rows = FLayout.FRows;
  const auto [First, Within] = Rows.LineAt(std::int64_t{Page - 1} * FLayout.FLinesPerPage);
  std::int64_t Row = 1 - Within;
  const int LineCount = FText.Lines().Count();
  for (int Line = First; Row <= FLayout.FLinesPerPage && Line < LineCount; ++Line) {
    const bool Marked = Extras.Match && Extras.Match->Line == Line;
    DrawLine(Line + 1, static_cast<int>(Row), Marked ? Extras.Match : std::nullopt);
    Row += Rows.RowsOf(Line);
  }
}

int TPagePainter::RowTop(std::int64_t Row) const
{
  return FLayout.FBodyTop + static_cast<int>(Row) * FLayout.FLineHeight - FLayout.FLineHeight / 2;
}

// The line number right-aligned in six cells, then a colon: written in
// place, since a formatted string a line costs more than the line's tokens.
QStringView TPagePainter::GutterNumber(int LineNumber)
{
  char16_t Digits[12];
  char16_t* First = std::end(Digits);
  unsigned Rest = static_cast<unsigned>(std::max(LineNumber, 0));
  do {
    *--First = static_cast<char16_t>(u'0' + Rest % 10);
    Rest /= 10;
  } while (Rest != 0);
  const auto Count = static_cast<qsizetype>(std::end(Digits) - First);
  const qsizetype Blanks = std::max<qsizetype>(0, 6 - Count);
  FGutterText.resize(Blanks + Count + 1);
  QChar* Out = FGutterText.data();
  std::fill_n(Out, Blanks, QChar(u' '));
  std::copy(First, std::end(Digits), Out + Blanks);
  Out[Blanks + Count] = u':';
  return FGutterText;
}

void TPagePainter::DrawGutter(int LineNumber, int Row)
{
  FCanvas.Font.Color = GutterColorOf(FOptions.Monochrome);
  FCanvas.Font.Style = 0;
  if (Row >= 1)
    FCanvas.TextOut(0, RowTop(Row), GutterNumber(LineNumber));
  const TRowIndex& Rows = FLayout.FRows;
  if (Rows.Wrap()) {
    const std::int64_t Last =
      std::min<std::int64_t>(std::int64_t{Row} + Rows.RowsOf(LineNumber - 1) - 1, FLayout.FLinesPerPage);
    for (std::int64_t Continued = std::max(Row + 1, 1); Continued <= Last; ++Continued)
      FCanvas.TextOut(0, RowTop(Continued), ContinuationMark);
  }
  FCanvas.Font.Color = clBlack;
}

void TPagePainter::DrawLine(int LineNumber, int Row, const std::optional<TLineMark>& Match)
{
  FRow = Row;
  FTextColumn = 0;
  if (FOptions.ShowLineNumbers) {
    DrawGutter(LineNumber, Row);
    FTextColumn = GutterColumns;
  }
  if (Match)
    DrawMatch(*Match);
  // The rest of a long line cannot show; the scan after loading has read it
  // for the state the next line starts in.
  const int LineIndex = LineNumber - 1;
  const TResumePoint Start = DrawStart(LineIndex, Row);
  const TLexBounds Bounds{EdgeColumn() - FTextColumn};
  DecodeDrawnPart(LineIndex, Start, Bounds);
  const int Length = static_cast<int>(FLineText.size());
  FColumns.Find(FLineText.data(), Length, Start.Cell, FOptions.TabWidth);
  TLexState State = StateOf(Start);
  TDrawingSink Sink{{FColumns, Bounds, FText.Lines(), LineIndex}, *this};
  LexLineIn(FOptions.Syntax, FLineText.data(), Length, State, Sink);
}

// The first column at or past the right edge, or with wrapping past the
// last row of the page: a token that starts there cannot show.
int TPagePainter::EdgeColumn() const
{
  const TRowIndex& Rows = FLayout.FRows;
  if (Rows.Wrap()) {
    const std::int64_t RowsLeft = std::max(0, FLayout.FLinesPerPage - FRow + 1);
    return static_cast<int>(
      std::min<std::int64_t>(FTextColumn + RowsLeft * Rows.Width(), std::numeric_limits<int>::max()));
  }
  if (FLayout.FCellWidth <= 0)
    return FLayout.FPageWidth > 0 ? std::numeric_limits<int>::max() : 0;
  return std::max(0, (FLayout.FPageWidth + FLayout.FCellWidth - 1) / FLayout.FCellWidth);
}

// A line that starts on an earlier page than row 1 is picked up at its
// last resume point before this page's first row: everything before that
// row lies off the page, and the token in progress there is drawn from
// the point on, its part on the point's row off the page too. Until the
// points are all found (a large text's take a moment), the page finds one
// of its own from the line's start, reading the bytes before it for their
// state alone; it starts before the page's first cell, as the character
// at or past its mark starts less than a tab's width after the mark.
TResumePoint TPagePainter::DrawStart(int LineIndex, int Row) const
{
  TResumePoint Start;
  Start.State = FText.LineStart(LineIndex, FOptions.Syntax);
  const TRowIndex& Rows = FLayout.FRows;
  if (Row >= 1 || !Rows.Wrap())
    return Start;
  const std::int64_t FirstCell = (1 - std::int64_t{Row}) * Rows.Width();
  const TResumePoints& Points = FText.ResumePoints();
  if (Points.Built(FOptions.TabWidth, FOptions.Syntax))
    return Points.Before(LineIndex, FirstCell).value_or(Start);
  if (FirstCell < TResumePoints::Spacing)
    return Start;
  TResumeSearch Search(FText.Lines(), FOptions.TabWidth, FOptions.Syntax);
  return Search.At(LineIndex, Start, FirstCell - FOptions.TabWidth).value_or(Start);
}

// Decodes as much of a line from Start on as drawing reads: up to the
// first token that starts past the right edge. The token that the edge
// cuts is drawn on into the paper's right margin, where it can show, for
// at most MarginChars characters past the edge; with wrapping nothing
// past the page's last row shows, and the part ends AfterLastRow
// characters after it. Short of that, a long line is tried with a part
// that doubles, lexed without drawing, until that token ends in it.
void TPagePainter::DecodeDrawnPart(int LineIndex, const TResumePoint& Start, const TLexBounds& Bounds)
{
  const TSourceLines& Lines = FText.Lines();
  const auto ToEdge = static_cast<std::size_t>(std::max(0, Bounds.Edge - Start.Cell));
  const std::size_t Most = ToEdge + (FLayout.FRows.Wrap() ? AfterLastRow : MarginChars);
  for (std::size_t Chars = std::min(ToEdge + 64, Most);; Chars = std::min(2 * Chars, Most)) {
    if (Lines.Decode(LineIndex, FLineText, Chars, Start.Byte) || Chars == Most)
      return;
    const int Length = static_cast<int>(FLineText.size());
    FColumns.Find(FLineText.data(), Length, Start.Cell, FOptions.TabWidth);
    TLexState State = StateOf(Start);
    TReadingSink Sink{FColumns, Bounds, Lines, LineIndex};
    if (LexLineIn(FOptions.Syntax, FLineText.data(), Length, State, Sink).Read < Length)
      return;
  }
}

void TPagePainter::DrawToken(int Column, std::u32string_view Token, TTokenKind Kind)
{
  // Nothing past the right edge can show; a wrapped line has no such edge,
  // and its columns can be too far right for a page coordinate.
  const bool Wrap = FLayout.FRows.Wrap();
  if (!Wrap && Column * FLayout.FCellWidth >= FLayout.FPageWidth)
    return;

  // A tab is blanks up to the next tab stop, one cell at the designed
  // width of 1: never Qt's own tab stop, so that the rest of the token keeps
  // its columns. Written in place: appending a character at a time costs
  // more than drawing the token.
  const int TabWidth = FOptions.TabWidth;
  const auto Tabs = TabWidth == 1 ? 0 : std::count(Token.begin(), Token.end(), U'\t');
  FTokenText.resize(2 * static_cast<qsizetype>(Token.size()) + Tabs * (TabWidth - 1));
  QChar* Out = FTokenText.data();
  int Cell = Column - FTextColumn;
  bool OneCellEach = true;
  const bool Lower = Kind == TTokenKind::Keyword;
  for (const char32_t Ch : Token) {
    if (Ch == U'\t') {
      for (int Blanks = TabCells(Cell, TabWidth); Blanks > 0; --Blanks, ++Cell)
        *Out++ = u' ';
      continue;
    }
    const int Width = Ch < 0x300 ? 1 : CellsOf(Ch);
    OneCellEach = OneCellEach && Width == 1;
    Cell += Width;
    if (Lower && Ch >= U'A' && Ch <= U'Z') {
      *Out++ = QChar(static_cast<char16_t>(Ch + 32));
    } else if (Ch < 0x10000) {
      *Out++ = QChar(static_cast<char16_t>(Ch));
    } else if (Ch <= 0x10FFFF) {
      *Out++ = QChar(QChar::highSurrogate(Ch));
      *Out++ = QChar(QChar::lowSurrogate(Ch));
    } else {
      *Out++ = QChar(QChar::ReplacementCharacter);
    }
  }
  FTokenText.truncate(Out - FTokenText.constData());

  const TTokenLook Look = LookOf(Kind, FOptions.Monochrome);
  FCanvas.Font.Color = Look.Color;
  FCanvas.Font.Style = Look.Style;
  if (!OneCellEach)
    DrawByCells(Column - FTextColumn, FTokenText);
  else if (Wrap)
    DrawWrapped(Column - FTextColumn, FTokenText);
  else
    FCanvas.TextOut(Column * FLayout.FCellWidth, RowTop(FRow), FTokenText);
}

namespace {

// The character at I of Text, and the UTF-16 units it takes.
std::pair<char32_t, int> CharAt(QStringView Text, qsizetype I)
{
  if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
    return {QChar::surrogateToUcs4(Text[I], Text[I + 1]), 2};
  return {Text[I].unicode(), 1};
}

} // namespace

// A token that holds wide characters or characters of no width, from its
// Cell-th cell on: each wide character, and each character with the marks
// that sit on it, is drawn at its own cell, so that whatever width a face
// gives it the rest of the line keeps its columns. Runs of characters a
// cell wide go out whole, as any token does.
void TPagePainter::DrawByCells(std::int64_t Cell, QStringView Text)
{
  qsizetype RunFrom = 0;
  std::int64_t RunCell = Cell;
  const auto EndRun = [&](qsizetype To) {
    if (To > RunFrom)
      DrawRun(RunCell, Text.mid(RunFrom, To - RunFrom));
  };
  for (qsizetype I = 0; I < Text.size();) {
    const auto [Ch, Units] = CharAt(Text, I);
    const int Width = Ch < 0x300 ? 1 : CellsOf(Ch);
    qsizetype Next = I + Units;
    while (Next < Text.size()) {
      const auto [Mark, MarkUnits] = CharAt(Text, Next);
      if (CellsOf(Mark) != 0)
        break;
      Next += MarkUnits;
    }
    if (Width == 1 && Next == I + Units) {
      ++Cell;
      I = Next;
      continue;
    }
    EndRun(I);
    DrawCluster(Cell, Text.mid(I, Next - I));
    Cell += Width;
    I = RunFrom = Next;
    RunCell = Cell;
  }
  EndRun(Text.size());
}

void TPagePainter::DrawRun(std::int64_t Cell, QStringView Text)
{
  if (FLayout.FRows.Wrap())
    DrawWrapped(Cell, Text);
  else if ((FTextColumn + Cell) * FLayout.FCellWidth < FLayout.FPageWidth)
    FCanvas.TextOut(static_cast<int>((FTextColumn + Cell) * FLayout.FCellWidth), RowTop(FRow), Text);
}

// One character with the marks on it, at its cell. A wide character that
// starts on a row's last cell stands over the row's end rather than
// leaving the cell blank, so that cells and rows stay as the line counts
// them.
void TPagePainter::DrawCluster(std::int64_t Cell, QStringView Text)
{
  if (!FLayout.FRows.Wrap()) {
    DrawRun(Cell, Text);
    return;
  }
  const int Width = FLayout.FRows.Width();
  const std::int64_t Row = FRow + Cell / Width;
  if (Row >= 1 && Row <= FLayout.FLinesPerPage)
    FCanvas.TextOut(static_cast<int>((FTextColumn + Cell % Width) * FLayout.FCellWidth), RowTop(Row), Text);
}

// The found text, behind the tokens: cells filled in the mark colour, on
// each row the match takes.
void TPagePainter::DrawMatch(const TLineMark& Match)
{
  FCanvas.Brush.Color = MatchColor;
  FCanvas.Brush.Style = TBrushStyle::bsSolid;
  FCanvas.Pen.Color = MatchColor;
  FCanvas.Pen.Width = 1;
  const TRowIndex& Rows = FLayout.FRows;
  const int Width = Rows.Wrap() ? Rows.Width() : std::numeric_limits<int>::max();
  for (std::int64_t Cell = Match.FirstCell; Cell < Match.EndCell;) {
    const std::int64_t Row = FRow + Cell / Width;
    const std::int64_t Stop = std::min(Match.EndCell, (Cell / Width + 1) * Width);
    if (Row >= 1 && Row <= FLayout.FLinesPerPage) {
      const auto X = [&](std::int64_t Column) {
        return static_cast<int>(std::min<std::int64_t>(Column * FLayout.FCellWidth, FLayout.FPageWidth));
      };
      const std::int64_t Column = FTextColumn + Cell % Width;
      const int Top = RowTop(Row);
      FCanvas.Rectangle(X(Column), Top, X(Column + Stop - Cell), Top + FLayout.FLineHeight);
    }
    Cell = Stop;
  }
  FCanvas.Brush.Style = TBrushStyle::bsClear;
}

// A token of a wrapped line, from its Cell-th cell on: the part on each row
// of the page, in the token's colours.
void TPagePainter::DrawWrapped(std::int64_t Cell, QStringView Text)
{
  const int Width = FLayout.FRows.Width();
  for (qsizetype From = 0; From < Text.size();) {
    const std::int64_t Row = FRow + Cell / Width;
    if (Row > FLayout.FLinesPerPage)
      return;
    const int Column = static_cast<int>(Cell % Width);
    qsizetype To = From;
    for (int Cells = Width - Column; Cells > 0 && To < Text.size(); --Cells, ++Cell)
      To += Text[To].isHighSurrogate() && To + 1 < Text.size() && Text[To + 1].isLowSurrogate() ? 2 : 1;
    if (Row >= 1)
      FCanvas.TextOut((FTextColumn + Column) * FLayout.FCellWidth, RowTop(Row), Text.mid(From, To - From));
    From = To;
  }
}
