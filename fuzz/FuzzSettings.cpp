// The settings value parser, and window positions read from any settings
// file.
#include "fuzz/FuzzSupport.h"
#include "platform/Exceptions.h"
#include "platform/RegIniFile.h"
#include "shell/ReposApp.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>

namespace {

// The same rules, written another way: a differential check.
int Reference(const QByteArray& Text, int Default)
{
  qsizetype I = 0;
  // Only spaces are skipped; a tab stays and fails the digit test below.
  while (I < Text.size() && Text[I] == ' ')
    ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
    Negative = Text[I++] == '-';
  int Base = 10;
  // The base mark comes after the sign: "-$1F" is base 16 with the digits "1F", giving -31.
  if (Text.mid(I, 1) == "$" || Text.mid(I, 1).toLower() == "x") {
    Base = 16;
    I += 1;
  } else if (Text.mid(I, 2).toLower() == "0x") {
    Base = 16;
    I += 2;
  }
  const QByteArray Digits = Text.mid(I);
  // A sign or base mark with nothing after it is no number.
  if (Digits.isEmpty())
    return Default;
  qsizetype Zeros = 0;
  while (Zeros + 1 < Digits.size() && Digits[Zeros] == '0')
    ++Zeros;
  // Leading zeros do not count. Twelve digits are at most 48 bits even in base 16, so stoll cannot
  // overflow and throw, and anything longer is beyond int anyway.
  if (Digits.size() - Zeros > 12)
    return Default;
  for (char Ch : Digits)
    if (!(Base == 16 ? std::isxdigit(static_cast<unsigned char>(Ch)) : std::isdigit(static_cast<unsigned char>(Ch))))
      return Default;
  // The sign goes on before the range test: "-2147483648" is accepted, "2147483648" gives Default.
  const long long Value = std::stoll(Digits.toStdString(), nullptr, Base) * (Negative ? -1 : 1);
  return Value < INT_MIN || Value > INT_MAX ? Default : static_cast<int>(Value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  if (!Bytes.contains('\0') && StrToIntDef(QString::fromLatin1(Bytes), -7) != Reference(Bytes, -7))
    std::abort();

  static QTemporaryDir Dir;
  // The path holds only for QSettings objects made after this call.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.path());
  QFile File(Dir.filePath(QStringLiteral("fuzz.conf")));
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
    std::abort();
  File.write(Bytes);
  // Closing flushes the bytes to the file before the position is read.
  File.close();

  QWidget Form;
  Form.setObjectName(QStringLiteral("MainForm"));
  Form.setGeometry(10, 10, 100, 100);
  TRePosApp RePos(&Form, QStringLiteral("fuzz"));
  try {
    RePos.LoadAppPosition();
  } catch (const Exception&) {
  }
  if (Form.width() < 1 || Form.height() < 1)
    std::abort();
  return 0;
}
