#pragma once

#include <QSettings>
#include <QString>

// String values in named sections under one key of the current user's
// settings: the registry on Windows, <config folder>/<Key>.conf elsewhere.
class TRegIniFile {
public:
  explicit TRegIniFile(const QString& Key);

  bool ValueExists(const QString& Section, const QString& Name) const;
  // Raises ERegistryException when the value is not a string.
  QString ReadString(const QString& Section, const QString& Name, const QString& Default) const;
  // Raises ERegistryException when the value cannot be stored.
  void WriteString(const QString& Section, const QString& Name, const QString& Value);
  // Writes everything out; raises ERegistryException when that fails.
  void Flush();

  QString FileName() const { return FSettings.fileName(); }

private:
  QString Path(const QString& Section, const QString& Name) const;
  // Why the settings cannot be written, for the message that says so.
  QString UnwritableReason() const;

  mutable QSettings FSettings;
};

// The platform's string-to-integer rules: leading spaces, an optional sign,
// then decimal digits or hexadecimal ones after "$", "x" or "0x". Anything
// else, or a number outside the integer range, gives Default.
int StrToIntDef(const QString& Text, int Default);
