#include "platform/QtCanvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// What Qt's own text drawing makes of a run of TextOut calls on a clear
// brush: the device font, whole-pixel cells for a fixed-pitch font, the
// text's top left at (X, Y).
QFont ReferenceFont(const TFont& Font, QPaintDevice* Device)
{
  QFont Result(FontToQFont(Font), Device);
  if (QFontInfo(Result).fixedPitch()) {
    const qreal Advance = QFontMetricsF(Result, Device).horizontalAdvance(u'0');
    Result.setLetterSpacing(QFont::AbsoluteSpacing, std::round(Advance) - Advance);
  }
  return Result;
}

struct TTextCall {
  int X;
  int Y;
  const char* Text;
  TColor Color;
  TFontStyles Style;
};

struct TCanvasCase {
  const char* Family;
  int Size;
  int Dpi;
  std::vector<TTextCall> Calls;
};

void PrintTo(const TCanvasCase& Case, std::ostream* Out)
{
  *Out << Case.Family << " " << Case.Size << "pt at " << Case.Dpi << " dpi";
}

QImage BlankImage(int Dpi)
{
  QImage Image(400, 160, QImage::Format_RGB32);
  Image.setDotsPerMeterX(static_cast<int>(std::lround(Dpi / 0.0254)));
  Image.setDotsPerMeterY(static_cast<int>(std::lround(Dpi / 0.0254)));
  Image.fill(Qt::white);
  return Image;
}

TFont CaseFont(const TCanvasCase& Case, const TTextCall& Call)
{
  TFont Font;
  Font.Name = QString::fromLatin1(Case.Family);
  Font.Size = Case.Size;
  Font.Color = Call.Color;
  Font.Style = Call.Style;
  return Font;
}

QImage DrawnByCanvas(const TCanvasCase& Case)
{
  QImage Image = BlankImage(Case.Dpi);
  QPainter Painter(&Image);
  TQtCanvas Canvas(&Image, QStringLiteral("not drawing"));
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Attach(&Painter);
  for (const TTextCall& Call : Case.Calls) {
    Canvas.Font = CaseFont(Case, Call);
    Canvas.TextOut(Call.X, Call.Y, QString::fromUtf8(Call.Text));
  }
  Canvas.Detach();
  return Image;
}

QImage DrawnByQt(const TCanvasCase& Case)
{
  QImage Image = BlankImage(Case.Dpi);
  QPainter Painter(&Image);
  for (const TTextCall& Call : Case.Calls) {
    const QFont Font = ReferenceFont(CaseFont(Case, Call), &Image);
    Painter.setFont(Font);
    Painter.setPen(ColorToQColor(Call.Color));
    Painter.drawText(QPoint(Call.X, Call.Y + QFontMetrics(Font, &Image).ascent()), QString::fromUtf8(Call.Text));
  }
  return Image;
}

class QtCanvasText : public ::testing::TestWithParam<TCanvasCase> {};

TEST_P(QtCanvasText, DrawsWhatQtTextDrawingDraws)
{
  EXPECT_TRUE(DrawnByCanvas(GetParam()) == DrawnByQt(GetParam()));
}

// Token runs as the page draws them: neighbours of one look and of
// different looks, Latin-1 letters, characters layout treats specially
// (soft hyphen, controls) and characters the font lacks.
const std::vector<TTextCall> Tokens = {
  {0, 10, "begin", clBlack, fsBold},
  {60, 10, "x", clBlack, 0},
  {70, 10, ":", 0x8000FF, 0},
  {80, 10, "=", 0x8000FF, 0},
  {100, 10, "'café ©½ÿ'", clBlue, 0},
  {0, 40, "{ déjà vu }", clGray, fsItalic},
  {150, 40, "// note", clRed, fsItalic},
  {0, 70, "a\xC2\xAD" "b", clBlack, 0},
  {50, 70, "c\x01" "d\x7F", clBlack, 0},
  {100, 70, "e\tf", clBlack, 0},
  {0, 100, "€ ‘q’ 日本 ок", clBlack, 0},
  {200, 100, "end", clBlack, fsBold},
  {0, 130, "  12:", clMaroon, 0},
};

INSTANTIATE_TEST_SUITE_P(Fonts, QtCanvasText,
                         ::testing::Values(TCanvasCase{"Courier New", 8, 96, Tokens},
                                           TCanvasCase{"Courier New", 10, 300, Tokens},
                                           TCanvasCase{"DejaVu Sans Mono", 9, 96, Tokens},
                                           TCanvasCase{"Arial", 9, 96, Tokens}));

} // namespace
