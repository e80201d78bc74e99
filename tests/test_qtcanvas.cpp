#include "platform/QtCanvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

// A band's text on a solid background, as the page draws before its rows.
const TTextCall BandText = {0, 140, "Header", clBlue, fsBold};

QImage DrawnByCanvas(const TCanvasCase& Case, const QTransform& Transform = {})
{
  QImage Image = BlankImage(Case.Dpi);
  QPainter Painter(&Image);
  Painter.setTransform(Transform);
  TQtCanvas Canvas(&Image, QStringLiteral("not drawing"));
  Canvas.Attach(&Painter);
  Canvas.Brush = TBrush{clSilver, TBrushStyle::bsSolid};
  Canvas.Font = CaseFont(Case, BandText);
  Canvas.TextOut(BandText.X, BandText.Y, QString::fromUtf8(BandText.Text));
  Canvas.Brush.Style = TBrushStyle::bsClear;
  for (const TTextCall& Call : Case.Calls) {
    Canvas.Font = CaseFont(Case, Call);
    Canvas.TextOut(Call.X, Call.Y, QString::fromUtf8(Call.Text));
  }
  Canvas.Detach();
  return Image;
}

QImage DrawnByQt(const TCanvasCase& Case, const QTransform& Transform = {})
{
  QImage Image = BlankImage(Case.Dpi);
  QPainter Painter(&Image);
  Painter.setTransform(Transform);
  Painter.setBackgroundMode(Qt::OpaqueMode);
  Painter.setBackground(ColorToQColor(clSilver));
  const QFont Band = ReferenceFont(CaseFont(Case, BandText), &Image);
  Painter.setFont(Band);
  Painter.setPen(ColorToQColor(BandText.Color));
  Painter.drawText(QPoint(BandText.X, BandText.Y + QFontMetrics(Band, &Image).ascent()), QString::fromUtf8(BandText.Text));
  Painter.setBackgroundMode(Qt::TransparentMode);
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

int DifferentPixels(const QImage& A, const QImage& B)
{
  int Count = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      Count += A.pixel(X, Y) != B.pixel(X, Y) ? 1 : 0;
  return Count;
}

// A child widget's painter is offset, a high-density screen's scaled: text
// after a band's opaque text still lands where Qt's own drawing puts it.
// Large scaled glyphs may be smoothed a pixel or two apart; misplaced text
// differs in thousands.
TEST_P(QtCanvasText, FollowsThePaintersTransform)
{
  for (const QTransform& Transform : {QTransform::fromTranslate(7, 23), QTransform::fromScale(2, 2)})
    EXPECT_LE(DifferentPixels(DrawnByCanvas(GetParam(), Transform), DrawnByQt(GetParam(), Transform)), 8)
      << "scale " << Transform.m11();
}

// Token runs as the page draws them: neighbours of one look and of
// different looks, Latin-1 letters, characters layout treats specially
// (soft hyphen, tab) and characters other faces draw. Characters no face
// draws are boxes of our own, tested with the laid-out text.
const std::vector<TTextCall> Tokens = {
  {0, 10, "begin", clBlack, fsBold},
  {60, 10, "x", clBlack, 0},
  {70, 10, ":", 0x8000FF, 0},
  {80, 10, "=", 0x8000FF, 0},
  {100, 10, "'café ©½ÿ'", clBlue, 0},
  {0, 40, "{ déjà vu }", clGray, fsItalic},
  {150, 40, "// note", clRed, fsItalic},
  {0, 70, "a\xC2\xAD" "b", clBlack, 0},
  {100, 70, "e\tf", clBlack, 0},
  {0, 100, "€ ‘q’ ок", clBlack, 0},
  {200, 100, "end", clBlack, fsBold},
  {0, 130, "  12:", clMaroon, 0},
};

// Characters no face draws are boxes, each inside its own cell, and the
// text after them keeps its cells: nothing spills past the last one.
TEST(QtCanvasBoxes, StayInTheirCells)
{
  const TCanvasCase Case{"Courier New", 10, 96, {{10, 10, "日本x", clBlack, 0}}};
  const QImage Image = DrawnByCanvas(Case);
  QImage Probe = BlankImage(Case.Dpi);
  const double Cell = TDeviceFont(CaseFont(Case, Case.Calls[0]), &Probe).Advance;
  ASSERT_GT(Cell, 0);
  // Dark pixels in each of the three cells; the last count is outside them.
  std::vector<int> InCell(4, 0);
  for (int Y = 0; Y < 60; ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qGray(Image.pixel(X, Y)) < 128)
        ++InCell[X < 10 ? 3u : static_cast<std::size_t>(std::min(3.0, std::floor((X - 10) / Cell)))];
  EXPECT_GT(InCell[0], 0);
  EXPECT_GT(InCell[1], 0);
  EXPECT_GT(InCell[2], 0);
  EXPECT_EQ(InCell[3], 0) << "drawn outside the three cells";
}

INSTANTIATE_TEST_SUITE_P(Fonts, QtCanvasText,
                         ::testing::Values(TCanvasCase{"Courier New", 8, 96, Tokens},
                                           TCanvasCase{"Courier New", 10, 300, Tokens},
                                           TCanvasCase{"DejaVu Sans Mono", 9, 96, Tokens},
                                           TCanvasCase{"Arial", 9, 96, Tokens}));

} // namespace
