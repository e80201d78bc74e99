#include "page/Band.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace {

const QString HeightSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678990");
const QString Ellipsis = QStringLiteral("…");

// Where each character a reader sees starts, past the first: a cut there
// splits no surrogate pair and parts no mark from its letter.
std::vector<qsizetype> CharacterStarts(const QString& Text)
{
  std::vector<qsizetype> Starts;
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Text);
  for (qsizetype At = Finder.toNextBoundary(); At > 0 && At < Text.size(); At = Finder.toNextBoundary())
    Starts.push_back(At);
  return Starts;
}

} // namespace

QString CutFromLeft(TCanvas& Canvas, const QString& Text, int Room)
{
  if (Canvas.TextWidth(Text) <= Room)
    return Text;
  const auto Fits = [&](qsizetype From) { return Canvas.TextWidth(Ellipsis + Text.mid(From)) <= Room; };
  // At a folder's start, the longest tail that fits.
  for (qsizetype Slash = Text.indexOf(u'/', 1); Slash > 0; Slash = Text.indexOf(u'/', Slash + 1))
    if (Fits(Slash))
      return Ellipsis + Text.mid(Slash);
  // Else at a character's start: the tails grow narrower the later they
  // start.
  const std::vector<qsizetype> Starts = CharacterStarts(Text);
  const auto First = std::partition_point(Starts.begin(), Starts.end(), [&](qsizetype From) { return !Fits(From); });
  if (First != Starts.end())
    return Ellipsis + Text.mid(*First);
  return Canvas.TextWidth(Ellipsis) <= Room ? Ellipsis : QString();
}

int BandHeight(const TBand& Band, TCanvas& Canvas)
{
  const TFont Saved = Canvas.Font;
  Canvas.Font = Band.Font;
  const int TextHeight = Canvas.TextHeight(HeightSample);
  Canvas.Font = Saved;
  return RoundHalfEven(1.5 * TextHeight);
}

TFont PageIndicatorFont(const TBand& Band)
{
  TFont Font = Band.Font;
  Font.Size = std::max(7, RoundHalfEven(Font.Size * 0.5));
  return Font;
}

void DrawBand(TCanvas& Canvas, const TBand& Band, int Top, int Width, int PageNumber, int PageCount,
              bool Monochrome)
{
  if (!Band.Show)
    return;
  const int H = BandHeight(Band, Canvas);
  const QString Label = QStringLiteral("Page %1/%2").arg(PageNumber).arg(PageCount);
  int LabelLeft = 0;
  if (PageNumber > 0) {
    Canvas.Font = PageIndicatorFont(Band);
    LabelLeft = Width - 2 * Canvas.TextWidth(Label);
  }
  Canvas.Font = Band.Font;
  if (Monochrome) {
    Canvas.Font.Color = clBlack;
    Canvas.Brush.Style = TBrushStyle::bsClear;
  } else {
    Canvas.Brush.Color = Band.Color;
    Canvas.Brush.Style = TBrushStyle::bsSolid;
    Canvas.Pen.Color = Band.Color;
    Canvas.Rectangle(0, Top, Width, Top + H);
  }
  // As much room after the text as before it; a band without the
  // indicator shows its text whole.
  const int Margin = Canvas.TextWidth(u"X");
  const QString Text = PageNumber > 0 ? CutFromLeft(Canvas, Band.Text, LabelLeft - 2 * Margin) : Band.Text;
  Canvas.TextOut(Margin, Top + (H - Canvas.TextHeight(Text)) / 2, Text);

  if (PageNumber > 0) {
    Canvas.Font = PageIndicatorFont(Band);
    Canvas.Font.Color = clBlack;
    Canvas.TextOut(LabelLeft, Top + (H - Canvas.TextHeight(Label)) / 2, Label);
  }

  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Pen.Color = clBlack;
  Canvas.Pen.Width = 2;
  Canvas.Line(0, Top - 2, Width, Top - 2);
  Canvas.Line(0, Top + H + 2, Width, Top + H + 2);
}
