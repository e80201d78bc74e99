#include "platform/LaidOutText.h"
#include "tests/support/DeviceAt.h"
#include "tests/support/Printable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

TFont SourceFont(TFontStyles Style = 0)
{
  TFont Font;
  Font.Name = QStringLiteral("Courier New");
  Font.Size = 10;
  Font.Style = Style;
  return Font;
}

// Text whose characters the source face draws or no face draws: every
// glyph and every box lands on the cell of its character, whatever width
// Qt gave the ones no face draws (a Malayalam run gets a stand-in wider
// than a cell, quotes and all).
struct TGridCase {
  const char* Text;
  const char32_t* Boxed;
  int Dpi;
};

void PrintTo(const TGridCase& Case, std::ostream* Out)
{
  *Out << Printable(Case.Text, TEscape::Controls) << " at " << Case.Dpi << " dpi";
}

class MissingCharacters : public ::testing::TestWithParam<TGridCase> {};

TEST_P(MissingCharacters, AreBoxesOnTheirCells)
{
  QImage Device = DeviceAt(GetParam().Dpi);
  const TDeviceFont Font(SourceFont(), &Device);
  const QString Text = QString::fromUtf8(GetParam().Text);
  const TLaidOutText Laid(Text, Font, &Device);

  const double Cell = Laid.Box.Cell;
  ASSERT_GT(Cell, 0);
  const qsizetype Characters = Text.toUcs4().size();
  ASSERT_EQ(static_cast<qsizetype>(Laid.Steps.size()), Characters);
  std::u32string Boxed;
  for (std::size_t I = 0; I < Laid.Steps.size(); ++I) {
    const TLaidOutText::TStep Step = Laid.Steps[I];
    double X = 0;
    if (Step.Piece < 0) {
      X = Laid.Boxes[static_cast<std::size_t>(Step.Index)].X;
      Boxed += Laid.Boxes[static_cast<std::size_t>(Step.Index)].Code;
    } else {
      X = Laid.Pieces[static_cast<std::size_t>(Step.Piece)].Positions[static_cast<std::size_t>(Step.Index)].x();
    }
    EXPECT_NEAR(X, static_cast<double>(I) * Cell, 0.01) << "character " << I;
  }
  EXPECT_EQ(Boxed, std::u32string(GetParam().Boxed));
  EXPECT_NEAR(Laid.Width, static_cast<double>(Characters) * Cell, 0.01);
  EXPECT_GT(Laid.Box.Width, 2 * Laid.Box.Stroke);
  EXPECT_LE(Laid.Box.Left + Laid.Box.Width, Cell);
}

INSTANTIATE_TEST_SUITE_P(Text, MissingCharacters,
                         ::testing::Values(TGridCase{"'മലയാളം';", U"മലയാളം", 96},
                                           TGridCase{"'മലയാളം';", U"മലയാളം", 1200},
                                           TGridCase{"c\x01" "d\x7F", U"\x01\x7F", 96},
                                           TGridCase{"日本x", U"日本", 96},
                                           TGridCase{"'ASCII;പേASCII;这'", U"പേ这", 300},
                                           TGridCase{"plain", U"", 96}));

// A face Qt falls back on (a mathematical letter from a face with no italic
// and no bold) takes the slant and weight of the text around it; the source
// face, which has them, is left to itself.
TEST(LaidOutText, FallbackFacesTakeTheTextsSlantAndWeight)
{
  QImage Device = DeviceAt(96);
  for (const TFontStyles Style : {TFontStyles(0), TFontStyles(fsItalic), TFontStyles(fsBold),
                                  TFontStyles(fsBold | fsItalic)}) {
    SCOPED_TRACE(Style);
    const TDeviceFont Font(SourceFont(Style), &Device);
    const TLaidOutText Laid(QString::fromUtf8("a\xF0\x9D\x90\x80" "b"), Font, &Device);
    ASSERT_EQ(Laid.Pieces.size(), 3u);
    for (const std::size_t Own : {0u, 2u}) {
      EXPECT_FALSE(Laid.Pieces[Own].Slanted);
      EXPECT_FALSE(Laid.Pieces[Own].Thickened);
    }
    EXPECT_EQ(Laid.Pieces[1].Slanted, (Style & fsItalic) != 0);
    EXPECT_EQ(Laid.Pieces[1].Thickened, (Style & fsBold) != 0);
  }
}

} // namespace
