#pragma once

#include "view/SourceList.h"

#include <QStringList>
#include <optional>

// Loads Path into List for a command without a window: errors are raised,
// never shown in a box.
void LoadWithoutWindow(TSourceList& List, const QString& Path);

// Loads Path into List; with KeepGoing a file that cannot be loaded is
// skipped with a warning (false) instead of raising the error.
bool LoadOrSkip(TSourceList& List, const QString& Path, bool KeepGoing);

// The files Arguments name, in order: a folder stands for the Pascal units
// under it (*.pas, *.pp, *.lpr, *.dpr, *.inc), sorted by path. A folder
// without units raises an error, or with KeepGoing gives a warning.
QStringList ExpandInputs(const QStringList& Arguments, bool KeepGoing);

// A warning on standard error; the command goes on.
void Warn(const QString& Message);

// Answers the print question with fixed pages (all when none are given),
// raising an error when they lie outside the document.
TPrintChooser FixedPages(std::optional<TPageRange> Pages);
