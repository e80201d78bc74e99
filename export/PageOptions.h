#pragma once

#include "page/Margins.h"
#include "page/Sheets.h"
#include "export/HeaderPath.h"
#include "platform/Printer.h"
#include "export/SourceListDesign.h"

#include <QPageSize>
#include <QString>
#include <optional>

// What the command line asks of the pages; the same for export and
// printing.
struct TPageChoices {
  // A4 or Letter; empty: A4 for an export, the queue's own for printing.
  QString Paper;
  bool LineNumbers = true;
  QString FontFamily;
  int FontSize = 0;
  int TabWidth = 1;
  bool Wrap = false;
  bool Monochrome = false;
  TSyntax Syntax = TSyntax::Classic;
  TSheetOptions Sheets;
  TMargins Margins;
  THeaderPath HeaderPath = THeaderPath::Full;
};

// The paper a name gives, or nothing for a name we do not know.
std::optional<QPageSize> PaperSize(const QString& Name);

// The paper Options ask for; nothing when they leave it to the command.
// Raises ERefused for a name we do not know.
std::optional<QPageSize> AskedPaper(const TPageChoices& Options);

// Raises ERefused when the margins leave too little of Paper to print on.
void CheckMargins(const TPageChoices& Options, const QPageSize& Paper);

// The designed look of the window's list, then the choices over it.
TPageDesign ChosenPage(const TPageChoices& Choices);

// Warns when the font asked for is not installed, naming the stand-in.
void WarnOfStandInFont(const TPageChoices& Options);
