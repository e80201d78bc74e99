/*
 * Checks a device font's height and text widths against QFontMetrics built from the same font and
 * image. Each case fixes a face, style and resolution; a single font object then answers the whole
 * run of width questions, so an answer spoiled by an earlier one shows up as a mismatch.
 */
#include "platform/DeviceFont.h"
#include "tests/support/DeviceAt.h"

#include <QFontMetrics>
#include <QImage>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct TFontCase {
  const char* Name;
  TFontStyles Style;
  int Dpi;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TFontCase.
void PrintTo(const TFontCase& Case, std::ostream* Out)
{
  *Out << Case.Name << " style " << static_cast<int>(Case.Style) << " at " << Case.Dpi << " dpi";
}

class DeviceFontWidths : public ::testing::TestWithParam<TFontCase> {};

// Widths come from what the font kept of earlier questions: asked again
// and again, in an order that outlasts what it keeps, each answer is
// still the one Qt gives for that text.
TEST_P(DeviceFontWidths, AreQtsWhateverWasAskedBefore)
{
  const TFontCase& Case = GetParam();
  QImage Device = DeviceAt(Case.Dpi);
  TFont Source;
  Source.Name = QString::fromLatin1(Case.Name);
  Source.Size = 10;
  Source.Style = Case.Style;
  const TDeviceFont Font(Source, &Device);
  const QFontMetrics Metrics(Font.Font, &Device);
  EXPECT_EQ(Font.Height, Metrics.height());

  QStringList Texts{QStringLiteral("X"), QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC"),
                    QString::fromUtf8("\xE4\xB8\xAD"), QStringLiteral("/usr/share/fpcsrc/3.2.2/compiler/aasmtai.pas")};
  for (int Page = 1; Page <= 12; ++Page)
    Texts << QStringLiteral("Page %1/12").arg(Page);
  QStringList Asked = Texts;
  // Pairs a backward walk with a stride of 5. The 17 texts share no factor with 5, so the stride
  // reaches each one once: I = 16 gives 80 % 17 = 12, I = 15 gives 7. A text count divisible by 5
  // would leave some out.
  for (qsizetype I = Texts.size() - 1; I >= 0; --I)
    Asked << Texts[I] << Texts[(I * 5) % Texts.size()];
  Asked << Texts;
  for (const QString& Text : Asked) {
    SCOPED_TRACE(Text.toStdString());
    EXPECT_EQ(Font.Width(Text), Metrics.horizontalAdvance(Text));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DeviceFontWidths,
                         ::testing::Values(TFontCase{"Courier New", 0, 600}, TFontCase{"Courier New", fsBold, 96},
                                           TFontCase{"Arial", 0, 600}, TFontCase{"Arial", fsItalic, 300}));

} // namespace
