#include "shell/Headless.h"

#include "platform/Exceptions.h"
#include "platform/TextFile.h"

#include <QDirIterator>
#include <algorithm>
#include <cstdio>

void LoadWithoutWindow(TSourceList& List, const QString& Path)
{
  const TFileKind Kind = FileKind(Path);
  if (Kind == TFileKind::Missing || Kind == TFileKind::Directory)
    throw EFOpenError(QStringLiteral("File not found: %1").arg(Path));
  List.SetFileName(Path);
  List.LoadFile();
}

bool LoadOrSkip(TSourceList& List, const QString& Path, bool KeepGoing)
{
  try {
    LoadWithoutWindow(List, Path);
    return true;
  } catch (const Exception& E) {
    if (!KeepGoing)
      throw;
    Warn(QStringLiteral("skipped: ") + E.Message());
    return false;
  }
}

QStringList ExpandInputs(const QStringList& Arguments, bool KeepGoing)
{
  static const QStringList Units{QStringLiteral("*.pas"), QStringLiteral("*.pp"), QStringLiteral("*.lpr"),
                                 QStringLiteral("*.dpr"), QStringLiteral("*.inc")};
  QStringList Files;
  for (const QString& Argument : Arguments) {
    if (FileKind(Argument) != TFileKind::Directory) {
      Files << Argument;
      continue;
    }
    QStringList Found;
    QDirIterator Walk(Argument, Units, QDir::Files, QDirIterator::Subdirectories);
    while (Walk.hasNext())
      Found << Walk.next();
    if (Found.isEmpty()) {
      const QString Problem = QStringLiteral("No Pascal units in folder %1").arg(Argument);
      if (!KeepGoing)
        throw EFOpenError(Problem);
      Warn(QStringLiteral("skipped: ") + Problem);
      continue;
    }
    std::sort(Found.begin(), Found.end());
    Files << Found;
  }
  return Files;
}

void Warn(const QString& Message)
{
  std::fputs((QStringLiteral("prentalo: ") + Message + u'\n').toLocal8Bit().constData(), stderr);
}

TPrintChooser FixedPages(std::optional<TPageRange> Pages)
{
  return [Pages](int PageCount) -> std::optional<TPageRange> {
    if (!Pages)
      return TPageRange{1, PageCount};
    if (Pages->First < 1 || Pages->First > Pages->Last || Pages->Last > PageCount)
      throw Exception(QStringLiteral("Page range %1-%2 is outside the document (pages 1-%3)")
                        .arg(Pages->First)
                        .arg(Pages->Last)
                        .arg(PageCount));
    return Pages;
  };
}
