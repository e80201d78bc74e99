// The manual page and --help describe the same program: its name, its
// synopsis and every option.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QStringList Options(const QString& Text)
{
  QSet<QString> Found;
  static const QRegularExpression Option(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*)"));
  for (const QRegularExpressionMatch& Match : Option.globalMatch(Text))
    Found << Match.captured(1);
  QStringList Sorted(Found.begin(), Found.end());
  Sorted.sort();
  return Sorted;
}

TEST(Manual, AgreesWithTheHelp)
{
  QProcess Program;
  Program.start(QStringLiteral(PRENTALO_BINARY), {QStringLiteral("--help")});
  ASSERT_TRUE(Program.waitForFinished(60000));
  const QString Help = QString::fromLocal8Bit(Program.readAllStandardOutput());
  EXPECT_TRUE(Help.startsWith("Usage: prentalo [options] [FILE...]\n")) << Help.toStdString();

  QFile Page(QStringLiteral(PRENTALO_SOURCE_DIR "/shell/prentalo.1"));
  ASSERT_TRUE(Page.open(QIODevice::ReadOnly));
  // Roff writes a hyphen that must stay a hyphen as \-.
  const QString Manual = QString::fromUtf8(Page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
  EXPECT_TRUE(Manual.contains(".SH SYNOPSIS\n.B prentalo\n.RI [ options ]\n.RI [ FILE ...]\n"));
  EXPECT_EQ(Options(Manual).join(' ').toStdString(), Options(Help).join(' ').toStdString());
  EXPECT_GE(Options(Help).size(), 12);
}

} // namespace
