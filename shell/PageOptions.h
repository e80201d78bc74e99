#pragma once

#include "view/SourceList.h"

#include <QPageSize>
#include <QString>

// How the headless commands draw pages; the same for export and printing.
struct TPageOptions {
  // A4 or Letter; empty: A4 for an export, the queue's own for printing.
  QString Paper;
  bool LineNumbers = true;
  QString FontFamily;
  int FontSize = 0;
  int TabWidth = 1;
  bool Wrap = false;
};

// The paper a name gives, or nothing for a name we do not know.
std::optional<QPageSize> PaperSize(const QString& Name);

// The paper Options ask for; nothing when they leave it to the command.
// Raises ERefused for a name we do not know.
std::optional<QPageSize> AskedPaper(const TPageOptions& Options);

// The designed look of the window's list, then the options over it.
void ApplyPageOptions(TSourceList& List, const TPageOptions& Options);

// Warns when the font asked for is not installed, naming the stand-in.
void WarnOfStandInFont(const TPageOptions& Options);
