/*
 * Turns the headless page options into a paper size and a configured source list. An empty name or
 * a size of zero counts as not asked for, an unknown paper name raises, and a missing font only
 * warns.
 */
#include "shell/PageOptions.h"

#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QFontDatabase>
#include <QFontInfo>

std::optional<QPageSize> PaperSize(const QString& Name)
{
  // Case is ignored but spaces are not trimmed: "a4" matches, "A4 " does not.
  if (Name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
    return QPageSize(QPageSize::A4);
  if (Name.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0)
    return QPageSize(QPageSize::Letter);
  return std::nullopt;
}

std::optional<QPageSize> AskedPaper(const TPageOptions& Options)
{
  // Tested before the lookup, which gives nothing for an empty name too and would have it refused
  // as unknown.
  if (Options.Paper.isEmpty())
    return std::nullopt;
  const std::optional<QPageSize> Paper = PaperSize(Options.Paper);
  if (!Paper)
    throw ERefused(QStringLiteral("Unknown paper size %1 (use A4 or Letter)").arg(Options.Paper));
  return Paper;
}

void ApplyPageOptions(TSourceList& List, const TPageOptions& Options)
{
  ApplySourceListDesign(List);
  List.SetShowLineNumbers(Options.LineNumbers);
  List.SetTabWidth(Options.TabWidth);
  List.SetWrap(Options.Wrap);
  // Starting from the list's font, a FontSize of 12 without a family changes the size alone.
  TFont Font = List.Font();
  if (!Options.FontFamily.isEmpty())
    Font.Name = Options.FontFamily;
  if (Options.FontSize > 0)
    Font.Size = Options.FontSize;
  List.SetFont(Font);
}

// A family that is not installed is drawn in whatever face fontconfig
// picks, often a proportional one: say which.
void WarnOfStandInFont(const TPageOptions& Options)
{
  if (Options.FontFamily.isEmpty() || QFontDatabase::hasFamily(Options.FontFamily))
    return;
  TFont Font;
  Font.Name = Options.FontFamily;
  // QFontInfo gives the family actually matched; QFont::family() would repeat the one requested.
  Warn(QStringLiteral("font \"%1\" is not installed; using \"%2\"")
         .arg(Options.FontFamily, QFontInfo(FontToQFont(Font)).family()));
}
