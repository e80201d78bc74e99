#pragma once

#include "shell/PdfExport.h"
#include "shell/PrintCommand.h"

#include <QString>
#include <QStringList>
#include <optional>

enum class TCommand { ShowWindow, ExportPdf, Print, Help, Version, Usage };

struct TCommandLine {
  TCommand Command = TCommand::ShowWindow;
  QString File;
  TPdfExportOptions Export;
  TPrintOptions Print;
  QString Message; // help text, or what was wrong with the arguments
};

TCommandLine ParseCommandLine(const QStringList& Arguments);

// Whether the command needs no display.
bool RunsHeadless(const TCommandLine& Line);
