#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <optional>

// The room left clear around a sheet's printable area, in millimetres.
// Inside lies at the sheet's left and outside at its right; printed on
// both sides, they swap on the back of a sheet, so that inside stays at
// the binding.
struct TMargins {
  double Top = 10;
  double Bottom = 10;
  double Inside = 10;
  double Outside = 10;

  bool operator==(const TMargins&) const = default;
};

// The widest margin taken, in millimetres.
constexpr double MaxMargin = 50;
// The printable area a sheet keeps at least, across and down, in
// millimetres.
constexpr double MinPrintable = 20;

// "TOP,BOTTOM,INSIDE,OUTSIDE" in millimetres, each from 0 to MaxMargin with
// at most two decimals; nothing for anything else.
std::optional<TMargins> ParseMargins(const QString& Text);
// Margins as ParseMargins reads them.
QString MarginsText(const TMargins& Margins);

// Margins at least those a printer cannot print in (Unprintable, in
// millimetres, of the sheet's left, top, right and bottom). Printed on both
// sides, the sheet's left is inside on a front and outside on a back, so
// both keep clear of either edge.
TMargins AtLeast(const TMargins& Margins, const QMarginsF& Unprintable, bool BothSides);

// Why Margins leave too little of Paper to print on, upright or turned on
// its side; empty when they fit.
QString MarginsProblem(const TMargins& Margins, const QPageSize& Paper);

// The front of a sheet's margins, in millimetres, as a page layout has
// them: left, top, right, bottom.
QMarginsF FrontMargins(const TMargins& Margins);
