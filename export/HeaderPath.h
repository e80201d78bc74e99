#pragma once

#include <QString>
#include <optional>

// What the header says of a file: its path as it was named, its path from
// the project's folder, or its name alone.
enum class THeaderPath { Full, Relative, Name };

// "full", "relative" or "name", in any case; nothing for anything else.
std::optional<THeaderPath> ParseHeaderPath(const QString& Text);
QString HeaderPathText(THeaderPath Path);

// The header's text for the file at Path of a project in Folder, with
// control characters made visible. A file outside Folder keeps its path.
QString HeaderText(THeaderPath Mode, const QString& Path, const QString& Folder);
