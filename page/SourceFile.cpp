#include "page/SourceFile.h"

#include "platform/TextFile.h"

TSourceLines ReadSourceFile(const QString& FileName, const TLineLimits& Limits)
{
  if (FileKind(FileName) == TFileKind::Special)
    throw EFOpenError(QStringLiteral("Cannot open file %1: not a regular file").arg(FileName));
  try {
    return TSourceLines::FromBytes(ReadRegularFile(FileName, TSourceLines::MaxFileSize), Limits);
  } catch (const ETextTooLarge& E) {
    throw EOutOfMemory(QStringLiteral("The file %1 is too large to load: %2").arg(FileName, E.Message()));
  }
}
