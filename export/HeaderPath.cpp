/*
 * Converts the header path mode to and from its option word through one shared table, and builds
 * the header text for a file in that mode.
 */
#include "export/HeaderPath.h"

#include "platform/FileName.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Full stays first: HeaderPathText falls back to the first entry for a value not listed.
const std::pair<THeaderPath, QString> Names[] = {{THeaderPath::Full, QStringLiteral("full")},
                                                 {THeaderPath::Relative, QStringLiteral("relative")},
                                                 {THeaderPath::Name, QStringLiteral("name")}};

} // namespace

std::optional<THeaderPath> ParseHeaderPath(const QString& Text)
{
  for (const auto& [Path, Name] : Names)
    if (Text.trimmed().compare(Name, Qt::CaseInsensitive) == 0)
      return Path;
  return std::nullopt;
}

QString HeaderPathText(THeaderPath Path)
{
  for (const auto& [Known, Name] : Names)
    if (Known == Path)
      return Name;
  return Names[0].second;
}

QString HeaderText(THeaderPath Mode, const QString& Path, const QString& Folder)
{
  switch (Mode) {
  case THeaderPath::Full:
    break;
  case THeaderPath::Name:
    return VisibleText(QFileInfo(Path).fileName());
  case THeaderPath::Relative: {
    // Cleaned first, so with Folder /p, /p/a/../b.pas gives b.pas and /q/b.pas gives ../q/b.pas.
    const QString Inside =
      QDir(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()))
        .relativeFilePath(QDir::cleanPath(QFileInfo(Path).absoluteFilePath()));
    // The slash in the prefix matters: a file named ..b.pas directly in Folder still counts as
    // inside.
    if (!Folder.isEmpty() && Inside != QLatin1String("..") && !Inside.startsWith(QLatin1String("../")))
      return VisibleText(Inside);
    break;
  }
  }
  return VisibleText(Path);
}
