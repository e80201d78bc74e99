#pragma once

#include "view/SourceList.h"

#include <QString>
#include <optional>

struct TPdfExportOptions {
  QString Output;
  QString Input;
  QString Paper = QStringLiteral("A4");
  std::optional<TPageRange> Pages;
  bool LineNumbers = true;
  QString FontFamily;
  int FontSize = 0;
};

// Writes the chosen pages of Input into one PDF document, drawn as printing
// draws them. Raises Exception with a message for the user on failure, and
// then leaves no file at Output.
void ExportPdf(const TPdfExportOptions& Options);
