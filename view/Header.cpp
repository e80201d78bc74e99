/*
 * Keeps one band of the page and ties its changes to the owner's repaints: each setter stores into
 * the TBand that Height and Draw read, then invalidates the owner. Font and visibility changes
 * also call updateGeometry, because the owner's minimum size counts the height of its bands.
 */
#include "view/Header.h"

#include "view/SourceList.h"

THeader::THeader(TSourceList* Owner, TColor Color) : FOwner(Owner)
{
  FBand.Font.Name = QStringLiteral("ARIAL");
  FBand.Font.Size = 12;
  FBand.Font.Color = clBlue;
  FBand.Color = Color;
}

void THeader::SetFont(const TFont& Value)
{
  FBand.Font = Value;
  FOwner->updateGeometry();
  FOwner->Invalidate();
}

void THeader::SetShow(bool Value)
{
  if (Value != FBand.Show) {
    FBand.Show = Value;
    FOwner->updateGeometry();
    FOwner->Invalidate();
  }
}

void THeader::SetColor(TColor Value)
{
  if (Value != FBand.Color) {
    FBand.Color = Value;
    FOwner->Invalidate();
  }
}

void THeader::SetText(const QString& Value)
{
  if (Value != FBand.Text) {
    FBand.Text = Value;
    FOwner->Invalidate();
  }
}

int THeader::Height() const
{
  return BandHeight(FBand, FOwner->PageCanvas());
}

void THeader::Draw(int PageNumber)
{
  DrawBand(FOwner->PageCanvas(), FBand, FTop, FWidth, PageNumber, FOwner->PageCount());
}
