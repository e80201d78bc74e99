#pragma once

#include "tests/support/TempDir.h"

#include <QSettings>

// Points the user's settings at a fresh temporary folder for one test.
class TSettingsDir : public TTempDir {
public:
  TSettingsDir() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path(".")); }
  QString File(const QString& Key) const { return Path(Key + ".conf"); }
};
