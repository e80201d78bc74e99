#include "shell/Headless.h"

#include "platform/Exceptions.h"
#include "platform/TextFile.h"

void LoadWithoutWindow(TSourceList& List, const QString& Path)
{
  const TFileKind Kind = FileKind(Path);
  if (Kind == TFileKind::Missing || Kind == TFileKind::Directory)
    throw EFOpenError(QStringLiteral("File not found: %1").arg(Path));
  List.SetFileName(Path);
  List.LoadFile();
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
