#pragma once

#include "page/Margins.h"
#include "page/PageOptions.h"
#include "export/HeaderPath.h"

#include <QString>
#include <QStringList>

// How the window prints and exports on paper: A4, Letter, or empty for
// the printer's own (A4 for an export); the margins; and what the header
// names each file by.
struct TPaperSetup {
  QString Paper;
  TMargins Margins;
  THeaderPath HeaderPath = THeaderPath::Full;

  bool operator==(const TPaperSetup&) const = default;
};

// The papers Page Setup offers besides the printer's own.
const QStringList& SetupPapers();

// What the window keeps beside its place, in section [View] of the same
// settings: the page options (source font, line numbers, tab width,
// wrapping, syntax; black and white is the choice for paper, the screen is
// always in colour), the folder of the last Open, the files and folders
// opened last, the latest first, whether the project panel shows, and the
// paper setup.
struct TViewSettings {
  static constexpr int MaxRecent = 8;

  TPageOptions Page;
  // Pages a sheet of paper for printing: 1, 2 or 4.
  int PagesPerSheet = 1;
  QString OpenFolder;
  QStringList Recent;
  bool ProjectPanel = false;
  TPaperSetup Paper;
};

// Reads the settings under Key; a value that is missing or cannot be read
// keeps the one Defaults has.
TViewSettings ReadViewSettings(const QString& Key, const TViewSettings& Defaults);
// Raises ERegistryException when the settings cannot be written.
void WriteViewSettings(const QString& Key, const TViewSettings& Settings);
// Puts File first in Recent, once, keeping at most MaxRecent.
void AddRecent(QStringList& Recent, const QString& File);
