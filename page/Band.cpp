#include "page/Band.h"

#include <algorithm>

namespace {

const QString HeightSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678990");

} // namespace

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
  Canvas.TextOut(Canvas.TextWidth(u"X"), Top + (H - Canvas.TextHeight(Band.Text)) / 2, Band.Text);

  if (PageNumber > 0) {
    Canvas.Font = PageIndicatorFont(Band);
    Canvas.Font.Color = clBlack;
    const QString Label = QStringLiteral("Page %1/%2").arg(PageNumber).arg(PageCount);
    Canvas.TextOut(Width - 2 * Canvas.TextWidth(Label), Top + (H - Canvas.TextHeight(Label)) / 2, Label);
  }

  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Pen.Color = clBlack;
  Canvas.Pen.Width = 2;
  Canvas.Line(0, Top - 2, Width, Top - 2);
  Canvas.Line(0, Top + H + 2, Width, Top + H + 2);
}
