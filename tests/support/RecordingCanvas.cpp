/*
 * Writes each drawing call to Log as one line of text, together with the font, brush and pen set
 * at that moment, so tests can compare drawings as strings. The measuring calls log nothing and
 * answer from CharWidth, CharHeight and TextHeights, which makes a layout independent of installed
 * fonts. Texts then cuts the logged text lines down to their short form.
 */
#include "tests/support/RecordingCanvas.h"

QString ColorName(TColor Color)
{
  // Pads to six hex digits, so the value 0x80 gives #000080.
  return QStringLiteral("#%1").arg(static_cast<quint32>(Color) & 0xFFFFFFFFu, 6, 16, QChar(u'0')).toUpper();
}

QString StyleName(TFontStyles Style)
{
  // Names come in a fixed order whatever way the set was built: bold with italic is "bold+italic",
  // and no style at all is "plain".
  QStringList Names;
  if (Style & fsBold)
    Names << QStringLiteral("bold");
  if (Style & fsItalic)
    Names << QStringLiteral("italic");
  if (Style & fsUnderline)
    Names << QStringLiteral("underline");
  if (Style & fsStrikeOut)
    Names << QStringLiteral("strikeout");
  return Names.isEmpty() ? QStringLiteral("plain") : Names.join(u'+');
}

namespace {

QString BrushName(const TBrush& Brush)
{
  return QStringLiteral("brush %1 %2")
    .arg(Brush.Style == TBrushStyle::bsSolid ? QStringLiteral("solid") : QStringLiteral("clear"),
         ColorName(Brush.Color));
}

QString PenName(const TPen& Pen)
{
  return QStringLiteral("pen %1 %2").arg(ColorName(Pen.Color)).arg(Pen.Width);
}

} // namespace

void TRecordingCanvas::TextOut(int X, int Y, QStringView Text)
{
  Log << QStringLiteral("text %1,%2 \"%3\" %4 %5 size %6 font \"%7\" %8")
           .arg(X)
           .arg(Y)
           .arg(Text.toString(), ColorName(Font.Color), StyleName(Font.Style))
           .arg(Font.Size)
           .arg(Font.Name, BrushName(Brush));
}

int TRecordingCanvas::TextWidth(QStringView Text)
{
  // Counts UTF-16 units: with the default CharWidth, "begin" at size 10 is 5 * 10 = 50 wide.
  return static_cast<int>(Text.size()) * CharWidth(Font);
}

int TRecordingCanvas::TextHeight(QStringView Text)
{
  // An entry for exactly this text beats the height by font.
  return TextHeights.value(Text.toString(), CharHeight(Font));
}

void TRecordingCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  Log << QStringLiteral("rect %1,%2-%3,%4 %5 %6")
           .arg(X1)
           .arg(Y1)
           .arg(X2)
           .arg(Y2)
           .arg(BrushName(Brush), PenName(Pen));
}

void TRecordingCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  Log << QStringLiteral("line %1,%2-%3,%4 %5").arg(X1).arg(Y1).arg(X2).arg(Y2).arg(PenName(Pen));
}

void TRecordingCanvas::Place(const TPlacement& Placement)
{
  Log << QStringLiteral("place %1 %2,%3 clip %4,%5 %6x%7")
           .arg(Placement.Scale)
           .arg(Placement.X)
           .arg(Placement.Y)
           .arg(Placement.Clip.x())
           .arg(Placement.Clip.y())
           .arg(Placement.Clip.width())
           .arg(Placement.Clip.height());
}

QStringList TRecordingCanvas::Texts() const
{
  QStringList Result;
  // Drops the 5 characters of "text " and everything from the last " size " on, as the drawn text
  // may hold that word too: 'text 0,8 "end" #000000 bold size 10 ...' becomes '0,8 "end" #000000
  // bold'.
  for (const QString& Entry : Log)
    if (Entry.startsWith(QStringLiteral("text ")))
      Result << Entry.mid(5, Entry.lastIndexOf(QStringLiteral(" size ")) - 5);
  return Result;
}
