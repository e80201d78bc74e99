/*
 * Keeps strings in QSettings under "section/name" paths and turns its quiet failures into
 * ERegistryException. A write checks beforehand that the store is writable; Flush later forces the
 * values out and checks the outcome. StrToIntDef stands apart from the class and uses no settings.
 */
#include "platform/RegIniFile.h"

#include "platform/Exceptions.h"
#include "platform/TextFile.h"

#include <limits>

#ifdef Q_OS_WIN
// Directly under the current user's root key, not under Software.
TRegIniFile::TRegIniFile(const QString& Key)
  : FSettings(QStringLiteral("HKEY_CURRENT_USER\\") + Key, QSettings::NativeFormat)
{
}
#else
TRegIniFile::TRegIniFile(const QString& Key) : FSettings(QSettings::NativeFormat, QSettings::UserScope, Key)
{
}
#endif

QString TRegIniFile::Path(const QString& Section, const QString& Name) const
{
  return Section + u'/' + Name;
}

bool TRegIniFile::ValueExists(const QString& Section, const QString& Name) const
{
  return FSettings.contains(Path(Section, Name));
}

QString TRegIniFile::ReadString(const QString& Section, const QString& Name, const QString& Default) const
{
  const QVariant Value = FSettings.value(Path(Section, Name));
  // A missing value gives Default, but one of another type raises. In a .conf file an unquoted a,b
  // reads back as a list, not a string.
  if (!Value.isValid())
    return Default;
  if (Value.typeId() != QMetaType::QString)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return Value.toString();
}

void TRegIniFile::WriteString(const QString& Section, const QString& Name, const QString& Value)
{
  // setValue reports no failure itself, so this has to be asked first.
  if (!FSettings.isWritable())
    throw ERegistryException(
      QStringLiteral("Failed to set data for '%1'\n%2: %3").arg(Name, FileName(), UnwritableReason()));
  FSettings.setValue(Path(Section, Name), Value);
}

// The system's reason; a file that changed since Qt looked may have none.
QString TRegIniFile::UnwritableReason() const
{
  // The leading :: reaches the free function; the bare name would find this method.
  const QString Reason = ::UnwritableReason(FileName());
  return Reason.isEmpty() ? QStringLiteral("cannot be written") : Reason;
}

void TRegIniFile::Flush()
{
  FSettings.sync();
  if (FSettings.status() == QSettings::AccessError)
    throw ERegistryException(
      QStringLiteral("Failed to save the settings in %1: %2").arg(FSettings.fileName(), UnwritableReason()));
}

int StrToIntDef(const QString& Text, int Default)
{
  qsizetype I = 0;
  while (I < Text.size() && Text[I] == u' ')
    ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+'))
    Negative = Text[I++] == u'-';
  int Base = 10;
  if (I < Text.size() && (Text[I] == u'$' || Text[I] == u'x' || Text[I] == u'X')) {
    Base = 16;
    ++I;
  } else if (I + 1 < Text.size() && Text[I] == u'0' && (Text[I + 1] == u'x' || Text[I + 1] == u'X')) {
    Base = 16;
    I += 2;
  }
  // No digits after the sign or prefix: an empty text, "-", "$" and "0x" all end here.
  if (I == Text.size())
    return Default;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" gives Default.
  const qint64 Limit = Negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
  qint64 Value = 0;
  for (; I < Text.size(); ++I) {
    const int Digit = QChar(Text[I]).digitValue();
    const char16_t Ch = Text[I].toLower().unicode();
    const int Hex = Ch >= u'a' && Ch <= u'f' ? Ch - u'a' + 10 : -1;
    // Only ASCII digits pass, though digitValue also knows those of other scripts. A trailing
    // space gives Default too.
    const int D = Text[I] >= u'0' && Text[I] <= u'9' ? Digit : (Base == 16 ? Hex : -1);
    if (D < 0)
      return Default;
    // "$1F" gives 1, then 1 * 16 + 15 = 31. Checking the limit after each digit keeps the 64-bit
    // value from overflowing, however long the text.
    Value = Value * Base + D;
    if (Value > Limit)
      return Default;
  }
  return static_cast<int>(Negative ? -Value : Value);
}
