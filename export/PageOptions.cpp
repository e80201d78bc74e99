#include "export/PageOptions.h"

#include "export/Run.h"

#include <QFontDatabase>
#include <QFontInfo>

std::optional<QPageSize> PaperSize(const QString& Name)
{
  // The command line takes A4 and Letter; the print dialog offers every
  // paper Qt knows.
  for (int Id = 0; Id <= QPageSize::LastPageSize; ++Id) {
    const auto Size = static_cast<QPageSize::PageSizeId>(Id);
    if (Size != QPageSize::Custom && QPageSize::key(Size).compare(Name, Qt::CaseInsensitive) == 0)
      return QPageSize(Size);
  }
  return std::nullopt;
}

std::optional<QPageSize> AskedPaper(const TPageChoices& Options)
{
  if (Options.Paper.isEmpty())
    return std::nullopt;
  const std::optional<QPageSize> Paper = PaperSize(Options.Paper);
  if (!Paper)
    throw ERefused(QStringLiteral("Unknown paper size %1 (use A4 or Letter)").arg(Options.Paper));
  return Paper;
}

void CheckMargins(const TPageChoices& Options, const QPageSize& Paper)
{
  const QString Problem = MarginsProblem(Options.Margins, Paper);
  if (!Problem.isEmpty())
    throw ERefused(Problem);
}

TPageDesign ChosenPage(const TPageChoices& Choices)
{
  TPageDesign Design = DesignedPage();
  TPageOptions& Options = Design.Options;
  Options.ShowLineNumbers = Choices.LineNumbers;
  Options.TabWidth = ClampTabWidth(Choices.TabWidth);
  Options.Wrap = Choices.Wrap;
  Options.Monochrome = Choices.Monochrome;
  Options.Syntax = Choices.Syntax;
  if (!Choices.FontFamily.isEmpty() && QFontDatabase::hasFamily(Choices.FontFamily))
    Options.SourceFont.Name = Choices.FontFamily;
  if (Choices.FontSize > 0)
    Options.SourceFont.Size = Choices.FontSize;
  return Design;
}

// A family that is not installed would be drawn in whatever face
// fontconfig picks, often a proportional one that breaks the columns: the
// designed monospace face stands in, and the user is told.
void WarnOfStandInFont(const TPageChoices& Options)
{
  if (Options.FontFamily.isEmpty() || QFontDatabase::hasFamily(Options.FontFamily))
    return;
  Warn(QStringLiteral("font \"%1\" is not installed; using \"%2\", the default")
         .arg(Options.FontFamily, QFontInfo(FontToQFont(DesignedPage().Options.SourceFont)).family()));
}
