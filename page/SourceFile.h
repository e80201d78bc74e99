#pragma once

#include "page/SourceLines.h"

#include <QString>

// Reads a regular file's lines. Raises EFOpenError for a file that cannot
// be opened or is not a regular file (a FIFO, socket or device would block
// or never end), EOutOfMemory for one too large to hold.
TSourceLines ReadSourceFile(const QString& FileName, const TLineLimits& Limits = {});
