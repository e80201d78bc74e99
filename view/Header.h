#pragma once

#include "page/Band.h"
#include "platform/Color.h"
#include "platform/Font.h"

#include <QString>

class TSourceList;

// A band across the page: the header (file name and page indicator) or the
// footer (time of printing). It draws on its owner's page canvas at the
// place the owner's screen layout gave it.
class THeader {
public:
  THeader(TSourceList* Owner, TColor Color);

  const TFont& Font() const { return FBand.Font; }
  TFont& Font() { return FBand.Font; }
  void SetFont(const TFont& Value);
  bool Show() const { return FBand.Show; }
  void SetShow(bool Value);
  TColor Color() const { return FBand.Color; }
  void SetColor(TColor Value);
  const QString& Text() const { return FBand.Text; }
  void SetText(const QString& Value);
  // What the page engine draws.
  const TBand& Band() const { return FBand; }

  // Measured in the band's own font on the owner's page canvas.
  int Height() const;
  int Top() const { return FTop; }
  int Width() const { return FWidth; }

  // A page number above 0 adds the page indicator.
  void Draw(int PageNumber);

private:
  friend class TSourceList;

  TSourceList* FOwner;
  TBand FBand;
  int FTop = 0;
  int FWidth = 0;
};
