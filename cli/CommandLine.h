#pragma once

#include "export/PdfExport.h"
#include "export/PrintCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

enum class TCommand { ShowWindow, ExportPdf, Print, Help, Version, Usage };

struct TCommandLine {
  TCommand Command = TCommand::ShowWindow;
  // What the window opens: a file, a folder or several.
  QStringList Files;
  TPdfExportOptions Export;
  TPrintOptions Print;
  QString Message; // help text, version line, or what was wrong with the arguments
};

TCommandLine ParseCommandLine(const QStringList& Arguments);

// Text as the program writes it out: bytes of names that are not UTF-8
// shown as U+FFFD, in the local encoding, with the line ended.
QByteArray OutputLine(const QString& Text);

// Whether the command needs no display.
bool RunsHeadless(const TCommandLine& Line);
