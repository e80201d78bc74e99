#pragma once

#include "view/SourceList.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TPdfExportOptions {
  QString Output;
  // Files and folders, in order; a folder stands for the units under it.
  QStringList Inputs;
  bool KeepGoing = false;
  QString Paper = QStringLiteral("A4");
  std::optional<TPageRange> Pages;
  bool LineNumbers = true;
  QString FontFamily;
  int FontSize = 0;
  int TabWidth = 1;
  bool Wrap = false;
};

// Writes the chosen pages of the inputs into one PDF document, drawn as
// printing draws them, each file from a new page as if it were alone; with
// several files the document has an outline entry for each. Raises
// Exception with a message for the user on failure, and then leaves no file
// at Output.
void ExportPdf(const TPdfExportOptions& Options);
