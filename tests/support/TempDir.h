#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that goes away with the test.
class TTempDir {
public:
  QString Path(const QString& Name) const { return FDir.filePath(Name); }
  QString Write(const QString& Name, const QByteArray& Content) const;

private:
  QTemporaryDir FDir;
};
