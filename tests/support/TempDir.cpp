/*
 * Puts test input into the temporary folder, replacing a file of the same name; a short write
 * throws just like a failed open.
 */
#include "tests/support/TempDir.h"

#include <QFile>
#include <stdexcept>

QString TTempDir::Write(const QString& Name, const QByteArray& Content) const
{
  const QString FilePath = Path(Name);
  QFile File(FilePath);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size())
    throw std::runtime_error("cannot write test file");
  return FilePath;
}
