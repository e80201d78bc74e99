/*
 * Turns margin text into numbers and back, widens margins to what a printer can reach and tells
 * when too little paper is left. Numbers are read and written in the C locale, whose decimal point
 * cannot be mistaken for the comma between values.
 */
#include "page/Margins.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSizeF>
#include <algorithm>

namespace {

QString Millimetres(double Value)
{
  return QLocale::c().toString(Value, 'g', 6);
}

} // namespace

std::optional<TMargins> ParseMargins(const QString& Text)
{
  // "12.5" matches, ".5" and "-1" do not; "999" does, and is turned down by MaxMargin below.
  static const QRegularExpression Number(QStringLiteral("^\\s*(\\d{1,3}(?:\\.\\d{1,2})?)\\s*$"));
  const QStringList Parts = Text.split(u',');
  // The split keeps empty parts, so "10,,10,10" passes here and fails at the pattern.
  if (Parts.size() != 4)
    return std::nullopt;
  double Values[4];
  for (qsizetype I = 0; I < 4; ++I) {
    const QRegularExpressionMatch Match = Number.match(Parts[I]);
    if (!Match.hasMatch())
      return std::nullopt;
    Values[I] = QLocale::c().toDouble(Match.captured(1));
    if (Values[I] > MaxMargin)
      return std::nullopt;
  }
  return TMargins{Values[0], Values[1], Values[2], Values[3]};
}

QString MarginsText(const TMargins& Margins)
{
  return QStringList{Millimetres(Margins.Top), Millimetres(Margins.Bottom), Millimetres(Margins.Inside),
                     Millimetres(Margins.Outside)}
    .join(u',');
}

TMargins AtLeast(const TMargins& Margins, const QMarginsF& Unprintable, bool BothSides)
{
  // With 4 at the left and 6 at the right, BothSides holds inside and outside to at least 6.
  const double Sides = std::max(Unprintable.left(), Unprintable.right());
  TMargins Result = Margins;
  Result.Top = std::max(Margins.Top, Unprintable.top());
  Result.Bottom = std::max(Margins.Bottom, Unprintable.bottom());
  Result.Inside = std::max(Margins.Inside, BothSides ? Sides : Unprintable.left());
  Result.Outside = std::max(Margins.Outside, BothSides ? Sides : Unprintable.right());
  return Result;
}

QString MarginsProblem(const TMargins& Margins, const QPageSize& Paper)
{
  const QSizeF Size = Paper.size(QPageSize::Millimeter);
  // Both pairs are held against the shorter side, which covers either way up: on 100 by 150,
  // margins of 45 and 40 leave 15, under MinPrintable.
  const double Short = std::min(Size.width(), Size.height());
  if (Short - Margins.Inside - Margins.Outside >= MinPrintable && Short - Margins.Top - Margins.Bottom >= MinPrintable)
    return {};
  return QStringLiteral("The margins %1 mm leave less than %2 mm to print on across or down %3 paper")
    .arg(MarginsText(Margins), Millimetres(MinPrintable), Paper.name());
}

QMarginsF FrontMargins(const TMargins& Margins)
{
  return {Margins.Inside, Margins.Top, Margins.Outside, Margins.Bottom};
}
