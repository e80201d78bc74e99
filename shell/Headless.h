#pragma once

#include "view/SourceList.h"

#include <optional>

// Loads Path into List for a command without a window: errors are raised,
// never shown in a box.
void LoadWithoutWindow(TSourceList& List, const QString& Path);

// Answers the print question with fixed pages (all when none are given),
// raising an error when they lie outside the document.
TPrintChooser FixedPages(std::optional<TPageRange> Pages);
