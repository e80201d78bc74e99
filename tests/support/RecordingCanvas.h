#pragma once

#include "platform/Canvas.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// A canvas with fixed metrics that logs every drawing call as one line:
//   text X,Y "TEXT" #RRGGBB STYLE size N font "NAME" brush solid|clear #RRGGBB
//   rect X1,Y1-X2,Y2 brush ... pen #RRGGBB WIDTH
//   line X1,Y1-X2,Y2 pen #RRGGBB WIDTH
//   place SCALE X,Y clip X,Y WxH
class TRecordingCanvas : public TCanvas {
public:
  // Every character is CharWidth wide and any text CharHeight high.
  std::function<int(const TFont&)> CharWidth = [](const TFont& F) { return F.Size; };
  std::function<int(const TFont&)> CharHeight = [](const TFont& F) { return 2 * F.Size; };
  // Heights of particular texts, whatever the font.
  QHash<QString, int> TextHeights;

  QStringList Log;

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;
  void Place(const TPlacement& Placement) override;

  // Only the text lines, in the short form: X,Y "TEXT" #RRGGBB STYLE
  QStringList Texts() const;
};

QString ColorName(TColor Color);
QString StyleName(TFontStyles Style);

#include <ostream>

// Readable test failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
  *Out << '"' << Text.toStdString() << '"';
}
