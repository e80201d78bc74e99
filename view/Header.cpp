#include "view/Header.h"

#include "view/SourceList.h"

#include <algorithm>

namespace {

const QString HeightSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678990");

} // namespace

THeader::THeader(TSourceList* Owner, TColor Color) : FOwner(Owner), FColor(Color)
{
  FFont.Name = QStringLiteral("ARIAL");
  FFont.Size = 12;
  FFont.Color = clBlue;
}

void THeader::SetFont(const TFont& Value)
{
  FFont = Value;
  FOwner->Invalidate();
}

void THeader::SetShow(bool Value)
{
  if (Value != FShow) {
    FShow = Value;
    FOwner->Invalidate();
  }
}

void THeader::SetColor(TColor Value)
{
  if (Value != FColor) {
    FColor = Value;
    FOwner->Invalidate();
  }
}

void THeader::SetText(const QString& Value)
{
  if (Value != FText) {
    FText = Value;
    FOwner->Invalidate();
  }
}

int THeader::Height() const
{
  TCanvas& Canvas = FOwner->PageCanvas();
  const TFont Saved = Canvas.Font;
  Canvas.Font = FFont;
  const int TextHeight = Canvas.TextHeight(HeightSample);
  Canvas.Font = Saved;
  return RoundHalfEven(1.5 * TextHeight);
}

void THeader::Draw(int PageNumber)
{
  if (!FShow)
    return;
  const int H = Height();
  TCanvas& Canvas = FOwner->PageCanvas();
  Canvas.Font = FFont;
  Canvas.Brush.Color = FColor;
  Canvas.Brush.Style = TBrushStyle::bsSolid;
  Canvas.Pen.Color = FColor;
  Canvas.Rectangle(0, FTop, FWidth, FTop + H);
  Canvas.TextOut(Canvas.TextWidth(u"X"), FTop + (H - Canvas.TextHeight(FText)) / 2, FText);

  if (PageNumber > 0) {
    Canvas.Font.Size = std::max(7, RoundHalfEven(Canvas.Font.Size * 0.5));
    Canvas.Font.Color = clBlack;
    const QString Label = QStringLiteral("Page %1/%2").arg(PageNumber).arg(FOwner->PageCount());
    Canvas.TextOut(FWidth - 2 * Canvas.TextWidth(Label), FTop + (H - Canvas.TextHeight(Label)) / 2,
                   Label);
  }

  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Pen.Color = clBlack;
  Canvas.Pen.Width = 2;
  Canvas.Line(0, FTop - 2, FWidth, FTop - 2);
  Canvas.Line(0, FTop + H + 2, FWidth, FTop + H + 2);
}
